import { describe, expect, it } from "vitest";

import { targetOffset } from "./focusTask";

describe("targetOffset", () => {
  it.each([
    // [offset, source depth, target depth, target title length, caret]
    [3, 0, 0, 10, 3],
    // One level out: four characters further right, so the caret stays under the same place.
    [3, 2, 1, 10, 7],
    [3, 2, 1, 5, 5],
    // One level in: four to the left, never before the start.
    [7, 1, 2, 10, 3],
    [3, 1, 2, 10, 0],
    [3, 0, 3, 10, 0],
    [0, 3, 0, 20, 12],
    [Infinity, 0, 0, 6, 6],
    [Infinity, 0, 2, 6, 6],
    [-Infinity, 2, 0, 6, 0],
    [-Infinity, 0, 0, 0, 0],
    [4, 0, 0, 0, 0],
  ])("offset %d from depth %d to depth %d with %d characters gives %d", (offset, source, target, length, caret) => {
    expect(targetOffset(offset, source, target, length)).toBe(caret);
  });
});
