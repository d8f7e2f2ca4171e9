import { describe, expect, it } from "vitest";
import { periodContaining } from "./periods";
import { shadeLevel, yearCells } from "./yearGrid";

describe("the year's grid", () => {
  it("puts every day of the year in its week's column and weekday's row", () => {
    // 2026 begins on a Thursday and ends on a Thursday; 2028 is a leap year beginning on a Saturday.
    const cells2026 = yearCells(periodContaining("year", "2026-05-01"));
    expect(cells2026).toHaveLength(365);
    expect(cells2026[0]).toEqual({ day: "2026-01-01", column: 0, row: 3 });
    expect(cells2026.find((cell) => cell.day === "2026-01-05")).toEqual({ day: "2026-01-05", column: 1, row: 0 });
    expect(cells2026.at(-1)).toEqual({ day: "2026-12-31", column: 52, row: 3 });
    const cells2028 = yearCells(periodContaining("year", "2028-01-01"));
    expect(cells2028).toHaveLength(366);
    expect(cells2028.at(-1)).toEqual({ day: "2028-12-31", column: 52, row: 6 });
  });

  it.each([
    [0, 0],
    [0.4, 0],
    [1, 1],
    [29 * 60, 1],
    [30 * 60, 2],
    [90 * 60, 3],
    [10 * 3600, 4],
  ])("shades %s seconds at level %s", (seconds, level) => {
    expect(shadeLevel(seconds)).toBe(level);
  });
});
