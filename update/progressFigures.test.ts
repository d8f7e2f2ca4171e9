import { describe, expect, it } from "vitest";

import { downloadPercent, formatMegabytes } from "./progressFigures";

describe("progress figures", () => {
  it.each([
    [0, 0, 0],
    [500, 0, 0],
    [1, 4, 25],
    [4, 4, 100],
    [9, 4, 100],
  ])("%d of %d bytes is %d %", (downloaded, total, percent) => {
    expect(downloadPercent(downloaded, total)).toBe(percent);
  });

  it.each([
    [0, "0.0 MB"],
    [5_242_880, "5.0 MB"],
    [1_572_864, "1.5 MB"],
    [52_428_800, "50.0 MB"],
    [104_857, "0.1 MB"],
  ])("%d bytes read %s", (bytes, text) => {
    expect(formatMegabytes(bytes)).toBe(text);
  });
});
