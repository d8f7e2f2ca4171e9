import { describe, expect, it, vi } from "vitest";
import type { TaskHistory } from "../foundation/records";
import { createReportStore, type ReportRecords } from "./reportStore";
import { inZone, restoreZoneAfterEach } from "./testing/timeZone";

restoreZoneAfterEach();

// 2026-06-10 (a Wednesday) at 10:00 in Tokyo.
const NOW = Date.parse("2026-06-10T01:00:00.000Z");

function deferred<T>() {
  let resolve: (value: T) => void = () => undefined;
  const promise = new Promise<T>((done) => {
    resolve = done;
  });
  return { promise, resolve };
}

function records(overrides: Partial<ReportRecords> = {}): ReportRecords {
  return {
    getBetween: vi.fn(() => Promise.resolve([])),
    getDayTotals: vi.fn(() => Promise.resolve([])),
    get: vi.fn(() => Promise.resolve(undefined)),
    correct: vi.fn(() => Promise.resolve(undefined)),
    remove: vi.fn(() => Promise.resolve()),
    insert: vi.fn(() => Promise.resolve(undefined)),
    ...overrides,
  };
}

describe("the history view's store", () => {
  it("opens on today and asks for the local span's runs as stored instants", async () => {
    inZone("Asia/Tokyo");
    const source = records();
    const reports = createReportStore({ records: source, clock: { now: () => NOW }, history: { record: vi.fn() }, onCorrected: vi.fn() });
    reports.open();
    reports.show("week");
    await vi.waitFor(() => {
      expect(reports.getState().shown?.kind).toBe("week");
    });
    expect(source.getBetween).toHaveBeenNthCalledWith(1, "2026-06-09T15:00:00.000Z", "2026-06-10T15:00:00.000Z");
    expect(source.getBetween).toHaveBeenNthCalledWith(2, "2026-06-07T15:00:00.000Z", "2026-06-14T15:00:00.000Z");
    reports.step(-1);
    expect(reports.getState().period).toEqual({ kind: "week", first: "2026-06-01", end: "2026-06-08" });
    // From a week without today, a day opens on the week's first day.
    reports.show("day");
    expect(reports.getState().period.first).toBe("2026-06-01");
    // A year is read as the totals of its local days, each between its own bounds.
    const dayTotals = [{ day: "2026-01-05", focused: 60, pomodoroWork: 0, done: 1 }];
    vi.mocked(source.getDayTotals).mockResolvedValueOnce(dayTotals);
    reports.show("year");
    await vi.waitFor(() => {
      expect(reports.getState().shown?.kind).toBe("year");
    });
    const days = vi.mocked(source.getDayTotals).mock.calls[0]?.[0] ?? [];
    expect(days).toHaveLength(365);
    expect(days[0]).toEqual({ day: "2026-01-01", from: "2025-12-31T15:00:00.000Z", to: "2026-01-01T15:00:00.000Z" });
    expect(days.at(-1)).toEqual({ day: "2026-12-31", from: "2026-12-30T15:00:00.000Z", to: "2026-12-31T15:00:00.000Z" });
    expect(source.getBetween).toHaveBeenCalledTimes(4);
    expect(reports.getState()).toMatchObject({ runs: [], dayTotals });
  });

  it("shows the newest span's runs even when an older read answers last", async () => {
    inZone("UTC");
    const slow = deferred<TaskHistory[]>();
    const fast = deferred<TaskHistory[]>();
    const late = [{ id: "late" } as TaskHistory];
    const source = records({ getBetween: vi.fn().mockReturnValueOnce(slow.promise).mockReturnValueOnce(fast.promise) });
    const reports = createReportStore({ records: source, clock: { now: () => NOW }, history: { record: vi.fn() }, onCorrected: vi.fn() });
    reports.open();
    reports.step(1);
    fast.resolve([]);
    await vi.waitFor(() => {
      expect(reports.getState().shown?.first).toBe("2026-06-11");
    });
    slow.resolve(late);
    await slow.promise;
    await Promise.resolve();
    expect(reports.getState().shown?.first).toBe("2026-06-11");
    expect(reports.getState().runs).toEqual([]);
  });

  it("reads the span again after each correction and then tells the rest of the window", async () => {
    inZone("UTC");
    const order: string[] = [];
    const source = records({
      correct: vi.fn(() => {
        order.push("correct");
        return Promise.resolve(undefined);
      }),
      getBetween: vi.fn(() => {
        order.push("read");
        return Promise.resolve([]);
      }),
      remove: vi.fn(() => Promise.reject(new Error("gone"))),
    });
    const onCorrected = vi.fn(() => order.push("told"));
    const reports = createReportStore({ records: source, clock: { now: () => NOW }, history: { record: vi.fn() }, onCorrected });
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    await reports.correct("r1", { status: "not_done", elapsedTime: 60 });
    expect(order).toEqual(["correct", "read", "told"]);
    expect(source.correct).toHaveBeenCalledWith("r1", { status: "not_done", elapsedTime: 60 });
    // A failed write still leaves the view showing what the database holds.
    await reports.remove("r2");
    expect(order.slice(3)).toEqual(["read", "told"]);
  });
});
