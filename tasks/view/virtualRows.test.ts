import { describe, expect, it } from "vitest";

import { coveredRows, rowAt, rowOffsets, rowOffsetsAfter, rowRuns } from "./virtualRows";

// Rows of 10, 30 (a wrapped title), 10, 20 (a row with its hidden-tasks marker) and 10 pixels.
const offsets = rowOffsets([10, 30, 10, 20, 10]);

describe("rowOffsets and rowAt", () => {
  it("sums the heights before each row", () => {
    expect(offsets).toEqual([0, 10, 40, 50, 70, 80]);
    expect(rowOffsets([])).toEqual([0]);
  });

  it.each([
    // [y, row]
    [-50, 0],
    [0, 0],
    [9.5, 0],
    [10, 1],
    [39, 1],
    [40, 2],
    [79, 4],
    [80, 4],
    [500, 4],
  ])("position %d lies in row %d", (y, row) => {
    expect(rowAt(offsets, y)).toBe(row);
  });
});

describe("rowOffsetsAfter", () => {
  // Rows as records with a height; a changed row is a new record, even with the same height.
  const row = (height: number) => ({ height });
  const [a, b, c, d, e] = [10, 30, 10, 20, 10].map(row) as [{ height: number }, { height: number }, { height: number }, { height: number }, { height: number }];
  const before = [a, b, c, d, e];
  const height = (r: { height: number }) => r.height;
  const heightsRead: { height: number }[] = [];
  const counted = (r: { height: number }) => {
    heightsRead.push(r);
    return r.height;
  };

  it.each([
    { name: "a row added in the middle", after: [a, b, row(24), c, d, e], read: 1 },
    { name: "a row removed", after: [a, c, d, e], read: 0 },
    { name: "a row changed to a taller one", after: [a, b, row(40), d, e], read: 1 },
    { name: "a row added at the end", after: [a, b, c, d, e, row(7)], read: 1 },
    // One stretch runs from the first change to the last.
    { name: "rows added at the start and at the end", after: [row(5), a, b, c, d, e, row(7)], read: 7 },
    { name: "two rows swapped", after: [a, c, b, d, e], read: 2 },
    { name: "nothing changed", after: [a, b, c, d, e], read: 0 },
    { name: "every row new", after: [row(1), row(2)], read: 2 },
    { name: "no rows left", after: [], read: 0 },
  ])("$name: the offsets of every row, reading only the changed rows' heights", ({ after, read }) => {
    heightsRead.length = 0;
    expect(rowOffsetsAfter(before, rowOffsets(before.map(height)), after, counted)).toEqual(rowOffsets(after.map(height)));
    expect(heightsRead).toHaveLength(read);
  });

  it("starts from an empty list", () => {
    expect(rowOffsetsAfter([], [0], [a, b], height)).toEqual([0, 10, 40]);
  });
});

describe("coveredRows", () => {
  it.each([
    // [top, height, margin, start, end]
    [0, 10, 0, 0, 1],
    [0, 15, 0, 0, 2],
    [45, 10, 0, 2, 4],
    // The margin reaches rows on both sides, never past the ends.
    [45, 10, 10, 1, 4],
    [0, 10, 100, 0, 5],
    // Scrolled to the very end.
    [70, 10, 0, 4, 5],
  ])("top %d, height %d, margin %d covers rows %d to %d", (top, height, margin, start, end) => {
    expect(coveredRows(offsets, top, height, margin)).toEqual({ start, end });
  });

  it("covers nothing in an empty list", () => {
    expect(coveredRows([0], 0, 100, 50)).toEqual({ start: 0, end: 0 });
  });
});

describe("rowRuns", () => {
  it.each([
    // [covered, extra rows, count, runs]
    [{ start: 10, end: 20 }, [], 100, [{ start: 10, end: 20 }]],
    // The focused row far below the window gets a run of its own.
    [{ start: 10, end: 20 }, [70], 100, [{ start: 10, end: 20 }, { start: 70, end: 71 }]],
    // Above the window, and one already inside it.
    [{ start: 10, end: 20 }, [15, 3], 100, [{ start: 3, end: 4 }, { start: 10, end: 20 }]],
    // Touching runs are one run: no gap of zero height between them.
    [{ start: 10, end: 20 }, [20, 9], 100, [{ start: 9, end: 21 }]],
    // Rows past the end of a shortened list are dropped.
    [{ start: 90, end: 120 }, [150], 100, [{ start: 90, end: 100 }]],
    [{ start: 0, end: 0 }, [], 0, []],
  ])("window %o with rows %o of %d gives %o", (covered, extra, count, runs) => {
    expect(rowRuns(covered, extra, count)).toEqual(runs);
  });
});
