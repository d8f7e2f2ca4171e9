import { describe, expect, it } from "vitest";

import { formatDuration } from "./formatDuration";
import { blockSize, squarePlace } from "./historyLayout";

describe("today's squares", () => {
  it.each([
    [0, 32],
    [15, 32],
    [16, 16],
    [66, 16],
    [67, 8],
    [240, 8],
    [241, 4],
    [5000, 4],
  ])("%i runs are drawn %i px wide", (count, side) => {
    expect(blockSize(count)).toBe(side);
  });

  it("fill each row from the left and stack rows upwards, 2 px apart", () => {
    // 196 px holds five 32 px squares with their gaps (5 × 34 − 2 = 168; six need 202).
    expect([0, 4, 5, 11].map((index) => squarePlace(index, 32, 196))).toEqual([
      { left: 0, bottom: 0 },
      { left: 136, bottom: 0 },
      { left: 0, bottom: 34 },
      { left: 34, bottom: 68 },
    ]);
    // Eleven 16 px squares to a row: the twelfth opens the second row.
    expect([10, 11].map((index) => squarePlace(index, 16, 196))).toEqual([
      { left: 180, bottom: 0 },
      { left: 0, bottom: 18 },
    ]);
  });
});

describe("durations", () => {
  it.each([
    [0, "00:00"],
    [59.4, "00:59"],
    [59.5, "01:00"],
    [1800, "30:00"],
    [3599.4, "59:59"],
    [5999.6, "100:00"],
    [6000, "100:00"],
  ])("%d s reads %s", (value, text) => {
    expect(formatDuration(value)).toBe(text);
  });
});
