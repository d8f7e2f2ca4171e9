// The spans the history view shows: a day, a week (Monday to Sunday), a month or a year of
// local calendar days. Days are named by their local date ("YYYY-MM-DD") and counted on the
// calendar, never in milliseconds, so a day of 23 or 25 hours is still one day; only the bounds
// handed to the database are instants, each the first moment of a local day.

export type PeriodKind = "day" | "week" | "month" | "year";

export interface Period {
  readonly kind: PeriodKind;
  /** The first day of the span. */
  readonly first: string;
  /** The day after the last day of the span. */
  readonly end: string;
}

interface CalendarDay {
  year: number;
  month: number; // 1 to 12
  day: number;
}

function parseDay(key: string): CalendarDay {
  const [year = NaN, month = NaN, day = NaN] = key.split("-").map(Number);
  return { year, month, day };
}

// Calendar arithmetic runs on UTC dates, which have no daylight-saving gaps.
function dayKeyOfUtc(ms: number): string {
  return new Date(ms).toISOString().slice(0, 10);
}

function utcOf({ year, month, day }: CalendarDay): number {
  return Date.UTC(year, month - 1, day);
}

export function isDayKey(text: string): boolean {
  if (!/^\d{4}-\d\d-\d\d$/.test(text)) return false;
  return dayKeyOfUtc(utcOf(parseDay(text))) === text;
}

export function addDays(key: string, days: number): string {
  const { year, month, day } = parseDay(key);
  return dayKeyOfUtc(Date.UTC(year, month - 1, day + days));
}

function addMonths(key: string, months: number): string {
  const { year, month } = parseDay(key);
  return dayKeyOfUtc(Date.UTC(year, month - 1 + months, 1));
}

/** 0 for Monday to 6 for Sunday. */
export function weekdayIndex(key: string): number {
  return (new Date(utcOf(parseDay(key))).getUTCDay() + 6) % 7;
}

/** The span of the given kind that holds the day. */
export function periodContaining(kind: PeriodKind, key: string): Period {
  const { year, month } = parseDay(key);
  switch (kind) {
    case "day":
      return { kind, first: key, end: addDays(key, 1) };
    case "week": {
      const first = addDays(key, -weekdayIndex(key));
      return { kind, first, end: addDays(first, 7) };
    }
    case "month": {
      const first = dayKeyOfUtc(Date.UTC(year, month - 1, 1));
      return { kind, first, end: addMonths(first, 1) };
    }
    case "year": {
      const first = dayKeyOfUtc(Date.UTC(year, 0, 1));
      return { kind, first, end: addMonths(first, 12) };
    }
  }
}

/** The span of the same kind just before (-1) or after (+1). */
export function shiftPeriod(period: Period, step: -1 | 1): Period {
  return periodContaining(period.kind, step < 0 ? addDays(period.first, -1) : period.end);
}

/** Every day of the span, in order. */
export function periodDays(period: Period): string[] {
  const days: string[] = [];
  for (let day = period.first; day < period.end; day = addDays(day, 1)) days.push(day);
  return days;
}

/**
 * The first instant of a local day. Where the clocks jump over midnight the day begins at the
 * first instant that exists, which the Date constructor gives.
 */
export function localDayStart(key: string): number {
  const { year, month, day } = parseDay(key);
  return new Date(year, month - 1, day).getTime();
}

/** The span as stored timestamps: from the first instant of its first day up to, not including, that of its end. */
export function storedBounds(period: Period): { from: string; to: string } {
  return { from: new Date(localDayStart(period.first)).toISOString(), to: new Date(localDayStart(period.end)).toISOString() };
}
