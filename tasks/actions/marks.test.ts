import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { applyToOutline, expectOutcome, UNCHANGED } from "../testing/apply";

const NOW = "2026-03-04T05:06:07.089Z";

beforeEach(() => {
  vi.useFakeTimers({ now: new Date(NOW) });
});
afterEach(() => {
  vi.useRealTimers();
});

describe("setDone", () => {
  it.each([
    ["marks a task done with the current time", "A a0\n  A1 a0", true, NOW],
    ["gives a done task a new time", "A a0 done\n  A1 a0", true, NOW],
    ["clears the time", "A a0 done\n  A1 a0", false, null],
  ])("%s, and only that task", (_, before, done, doneAt) => {
    const { after } = applyToOutline(before, { type: "setDone", payload: { taskId: "A", done } });
    expect(after[0]).toMatchObject({ done, done_at: doneAt });
    expect(after[1]?.done).toBe(false);
  });

  it("of a task already not done changes nothing", () => {
    expectOutcome("A a0", { type: "setDone", payload: { taskId: "A", done: false } }, UNCHANGED);
  });
});

describe("toggleToday and toggleCollapse", () => {
  it.each([
    ["toggleToday marks a task for today alone", "toggleToday", "A a0\n  A1 a0", "A a0 today\n  A1 a0"],
    ["toggleToday clears the mark", "toggleToday", "A a0 today", "A a0"],
    ["toggleCollapse collapses a task with children", "toggleCollapse", "A a0\n  A1 a0", "A a0 collapsed\n  A1 a0"],
    ["toggleCollapse expands it again", "toggleCollapse", "A a0 collapsed\n  A1 a0", "A a0\n  A1 a0"],
    ["toggleCollapse ignores a task without children", "toggleCollapse", "A a0\nB a1", UNCHANGED],
  ] as const)("%s", (_, type, before, after) => {
    expectOutcome(before, { type, payload: { taskId: "A" } }, after);
  });

  it.each(["toggleToday", "toggleCollapse"] as const)("%s ignores a missing task", (type) => {
    expectOutcome("A a0\n  A1 a0", { type, payload: { taskId: "nope" } }, UNCHANGED);
  });
});
