// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { PreferenceStorage } from "../../foundation/preferenceStorage";
import { memoryPreferences } from "../../foundation/testing/memoryPreferences";
import { openTimers, seconds } from "../testing/timerRig";
import { createAwayStore, unansweredSeconds } from "./awayStore";

const START = new Date("2026-12-16T09:00:00Z").getTime();

beforeEach(() => {
  vi.useFakeTimers({ now: START });
});
afterEach(() => {
  vi.useRealTimers();
});

function open(storage: PreferenceStorage = memoryPreferences(), lengths = {}) {
  const timers = openTimers(storage, { taskTargetTime: 1800, pomodoroWorkTime: 1500, pomodoroBreakTime: 300, ...lengths });
  const away = createAwayStore({ taskTimer: timers.taskTimer, pomodoro: timers.pomodoro, storage: () => storage });
  return { ...timers, away };
}

// Lets the step that holds a timer started while away run.
const settle = () => Promise.resolve();

describe("an absence from the desk", () => {
  it("stops a counting run and work period at the moment the user left, and counts again on return", () => {
    const t = open();
    t.taskTimer.start({ title: "A" });
    t.pomodoro.start();
    seconds(600);
    // The idle time ran out 300 s after the last input.
    t.away.away(Date.now() - 300_000);
    expect(t.taskTimer.getState()).toMatchObject({ isTimerRunning: false, elapsedTime: 300 });
    expect(t.pomodoro.getState()).toMatchObject({ isTimerRunning: false, elapsedTime: 300 });
    seconds(900);
    expect(t.taskTimer.getState().elapsedTime).toBe(300);

    t.away.back(Date.now());
    expect(t.taskTimer.getState().isTimerRunning).toBe(true);
    expect(t.pomodoro.getState().isTimerRunning).toBe(true);
    expect(unansweredSeconds(t.away.getState())).toBe(1200);
    seconds(10);
    expect(t.taskTimer.getState().elapsedTime).toBe(310);
  });

  it.each([
    ["含める", true, 1510],
    ["含めない", false, 310],
  ])("the answer %s counts the time away or leaves it out", (_answer, include, elapsed) => {
    const t = open();
    t.taskTimer.start({ title: "A" });
    seconds(300);
    t.away.away(Date.now());
    seconds(1200);
    t.away.back(Date.now());
    seconds(10);
    t.away.answer(include);
    expect(t.taskTimer.getState().elapsedTime).toBe(elapsed);
    expect(unansweredSeconds(t.away.getState())).toBe(0);
    seconds(1);
    expect(t.taskTimer.getState().elapsedTime).toBe(elapsed + 1);
  });

  it("leaves a break counting, and holds the work period its end starts while away with the task run", async () => {
    const t = open();
    t.taskTimer.start({ title: "A" });
    t.pomodoro.switchMode("break");
    t.pomodoro.start();
    seconds(100);
    // The user pauses the task run for the break, then leaves.
    t.taskTimer.pause();
    t.away.away(Date.now());
    seconds(200);
    await settle();
    expect(t.records.map((record) => record.status)).toEqual(["pomodoro_break"]);
    expect(t.pomodoro.getState()).toMatchObject({ mode: "work", isTimerRunning: false, elapsedTime: 0 });
    expect(t.taskTimer.getState()).toMatchObject({ isTimerRunning: false, elapsedTime: 100 });

    seconds(60);
    t.away.back(Date.now());
    expect(t.away.getState().pomodoro.unanswered).toBe(60);
    expect(t.away.getState().taskTimer.unanswered).toBe(60);
    expect(t.pomodoro.getState().isTimerRunning).toBe(true);
    expect(t.taskTimer.getState().isTimerRunning).toBe(true);
  });

  it("counting the time away past the target ends the run as time-up at once", () => {
    const t = open(memoryPreferences(), { taskTargetTime: 600 });
    t.taskTimer.start({ title: "A" });
    seconds(300);
    t.away.away(Date.now());
    seconds(900);
    t.away.back(Date.now());
    t.away.answer(true);
    seconds(0);
    expect(t.records).toMatchObject([{ status: "not_done", titleSnapshot: "A" }]);
    expect(t.alerts).toEqual([["タスク時間切れ - 再開", "Aを再開しました"]]);
    expect(t.taskTimer.getState()).toMatchObject({ isTimerRunning: true, elapsedTime: 0 });
  });

  it.each([
    ["a text for the seconds", { heldSince: null, unanswered: "600" }],
    ["negative seconds", { heldSince: null, unanswered: -5 }],
    ["no members", {}],
    ["a list", [1, 2]],
  ])("takes a stored hold with %s for no hold", (_name, hold) => {
    const storage = memoryPreferences({ away: JSON.stringify({ state: { awaySince: null, taskTimer: hold }, version: 0 }) });
    const t = open(storage);
    expect(t.away.getState().taskTimer).toEqual({ heldSince: null, unanswered: 0 });
    expect(unansweredSeconds(t.away.getState())).toBe(0);
  });

  it("keeps an unanswered question across a restart", () => {
    const storage = memoryPreferences();
    const first = open(storage);
    first.taskTimer.start({ title: "A" });
    seconds(300);
    first.away.away(Date.now());
    seconds(600);
    first.away.back(Date.now());
    first.close();

    const second = open(storage);
    expect(unansweredSeconds(second.away.getState())).toBe(600);
    second.away.answer(true);
    expect(second.taskTimer.getState().elapsedTime).toBe(900);
  });
});
