import { describe, expect, it } from "vitest";
import { type RunForm, runFromForm } from "./newRun";
import { inZone, restoreZoneAfterEach } from "./testing/timeZone";

restoreZoneAfterEach();

const form: RunForm = { task: null, title: " 読書 ", day: "2026-03-08", start: "01:30", minutes: "90", status: "done" };

describe("a run added after the fact", () => {
  it("ends its length after the local start, across the spring change", () => {
    inZone("America/New_York");
    // 01:30 EST plus 90 minutes is 04:00 EDT: the clock skipped an hour in between.
    expect(runFromForm(form)).toEqual({
      status: "done",
      elapsedTime: 5400,
      targetTime: 5400,
      titleSnapshot: "読書",
      ancestorTitlesSnapshot: [],
      endedAt: "2026-03-08T08:00:00.000Z",
    });
  });

  it("names a task of the list by its id, title and ancestors", () => {
    inZone("Asia/Tokyo");
    const run = runFromForm({ ...form, task: { id: "t1", path: ["仕事", "原稿"] }, title: "", minutes: "0.5" });
    expect(run).toMatchObject({
      taskId: "t1",
      titleSnapshot: "原稿",
      ancestorTitlesSnapshot: ["仕事"],
      elapsedTime: 30,
      endedAt: "2026-03-07T16:30:30.000Z",
    });
  });

  it.each<[string, Partial<RunForm>]>([
    ["no title", { title: "  " }],
    ["no length", { minutes: "0" }],
    ["a length that is no number", { minutes: "abc" }],
    ["a day that does not exist", { day: "2026-02-30" }],
    ["a time that is not HH:MM", { start: "1:30" }],
  ])("adds nothing with %s", (_, change) => {
    expect(runFromForm({ ...form, ...change })).toBeUndefined();
  });
});
