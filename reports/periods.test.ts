import { describe, expect, it } from "vitest";
import { type PeriodKind, periodContaining, periodDays, shiftPeriod, storedBounds } from "./periods";
import { inZone, restoreZoneAfterEach } from "./testing/timeZone";

restoreZoneAfterEach();

describe("the spans of the history view", () => {
  it.each<[PeriodKind, string, string, string]>([
    ["day", "2026-12-31", "2026-12-31", "2027-01-01"],
    ["week", "2026-03-08", "2026-03-02", "2026-03-09"], // a Sunday belongs to the week begun on Monday
    ["week", "2026-03-09", "2026-03-09", "2026-03-16"],
    ["week", "2026-12-30", "2026-12-28", "2027-01-04"], // across the year's end
    ["month", "2028-02-17", "2028-02-01", "2028-03-01"],
    ["year", "2026-07-04", "2026-01-01", "2027-01-01"],
  ])("a %s holding %s runs from %s up to %s", (kind, day, first, end) => {
    expect(periodContaining(kind, day)).toEqual({ kind, first, end });
  });

  it("steps to the neighbouring span of the same kind and counts its days on the calendar", () => {
    const february = periodContaining("month", "2028-02-10");
    expect(shiftPeriod(february, -1)).toEqual({ kind: "month", first: "2028-01-01", end: "2028-02-01" });
    expect(shiftPeriod(february, 1)).toEqual({ kind: "month", first: "2028-03-01", end: "2028-04-01" });
    expect(periodDays(february)).toHaveLength(29);
    expect(periodDays(periodContaining("year", "2026-05-05"))).toHaveLength(365);
    inZone("America/New_York");
    // The week with the spring change has a day of 23 hours and still seven days.
    expect(periodDays(periodContaining("week", "2026-03-08"))).toEqual([
      "2026-03-02", "2026-03-03", "2026-03-04", "2026-03-05", "2026-03-06", "2026-03-07", "2026-03-08",
    ]);
  });

  // The database is asked for the runs between two instants: the first moments of the local days.
  it.each([
    ["America/New_York", "2026-03-08", "2026-03-08T05:00:00.000Z", "2026-03-09T04:00:00.000Z"], // 23 hours
    ["America/New_York", "2026-11-01", "2026-11-01T04:00:00.000Z", "2026-11-02T05:00:00.000Z"], // 25 hours
    ["Australia/Lord_Howe", "2026-04-05", "2026-04-04T13:00:00.000Z", "2026-04-05T13:30:00.000Z"], // half an hour back
    ["Australia/Lord_Howe", "2026-10-04", "2026-10-03T13:30:00.000Z", "2026-10-04T13:00:00.000Z"],
    ["America/Santiago", "2026-09-06", "2026-09-06T04:00:00.000Z", "2026-09-07T03:00:00.000Z"], // no midnight: starts at 01:00
    ["Asia/Tokyo", "2026-06-01", "2026-05-31T15:00:00.000Z", "2026-06-01T15:00:00.000Z"],
    ["UTC", "2026-06-01", "2026-06-01T00:00:00.000Z", "2026-06-02T00:00:00.000Z"],
  ])("in %s the day %s is stored from %s up to %s", (zone, day, from, to) => {
    inZone(zone);
    expect(storedBounds(periodContaining("day", day))).toEqual({ from, to });
  });

  it("bounds a month in a zone ahead of UTC by the evening before in UTC", () => {
    inZone("Asia/Tokyo");
    expect(storedBounds(periodContaining("month", "2026-06-15"))).toEqual({
      from: "2026-05-31T15:00:00.000Z",
      to: "2026-06-30T15:00:00.000Z",
    });
  });
});
