import { type Period, periodDays, weekdayIndex } from "./periods";

export interface YearCell {
  day: string;
  /** The week's column, counted from the week that holds the first day. */
  column: number;
  /** 0 for Monday to 6 for Sunday. */
  row: number;
}

/** The days of a span laid out in weeks: one column per week, Monday at the top. */
export function yearCells(period: Period): YearCell[] {
  const days = periodDays(period);
  const offset = days[0] === undefined ? 0 : weekdayIndex(days[0]);
  return days.map((day, index) => ({ day, column: Math.floor((index + offset) / 7), row: weekdayIndex(day) }));
}

// Fixed steps rather than steps relative to the busiest day, so that two years compare.
const SHADE_STEPS = [1, 30 * 60, 90 * 60, 180 * 60] as const;

/** 0 for a day without focused time, up to 4 for three hours or more. */
export function shadeLevel(focusedSeconds: number): number {
  return SHADE_STEPS.filter((step) => focusedSeconds >= step).length;
}
