// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { memoryPreferences } from "../foundation/testing/memoryPreferences";
import { taskTimerProgress, type TaskTimerState } from "./taskTimerStore";
import { jumpWallClock, openTimers, seconds } from "./testing/timerRig";

const START = new Date("2026-12-16T09:00:00Z").getTime();

beforeEach(() => {
  vi.useFakeTimers({ now: START });
});
afterEach(() => {
  vi.useRealTimers();
});

type Timers = ReturnType<typeof openTimers>;
// One step of a sequence: an operation of the store, waiting on the fake clock, or a setting.
type Step = ((timers: Timers) => void) | number;
const startA: Step = (t) => {
  t.taskTimer.start({ title: "A" });
};
const startListed: Step = (t) => {
  t.taskTimer.start({ id: "t1", title: "Listed" });
};
const pause: Step = (t) => {
  t.taskTimer.pause();
};
const restart: Step = (t) => {
  t.taskTimer.restart();
};
const done: Step = (t) => {
  t.taskTimer.reset("done");
};
const notDone: Step = (t) => {
  t.taskTimer.reset("not_done");
};
const target =
  (value: number): Step =>
  (t) => {
    t.settings.setState({ taskTargetTime: value });
  };

function run(steps: Step[]) {
  const timers = openTimers(memoryPreferences(), { taskTargetTime: 60 });
  for (const step of steps) {
    if (typeof step === "number") seconds(step);
    else step(timers);
  }
  return timers;
}

const idle = {
  isTaskStarted: false,
  isTimerRunning: false,
  doingTask: null,
  _startedAt: null,
  elapsedTime: 0,
  _pausedElapsed: 0,
};

describe("the task timer's states, as sequences of events", () => {
  it.each<
    [
      string,
      Step[],
      Partial<TaskTimerState>,
      { status: string; elapsedTime: number; titleSnapshot: string; targetTime: number }[],
    ]
  >([
    [
      "idle, start: counts a new run from 0",
      [startA, 10],
      { isTaskStarted: true, isTimerRunning: true, doingTask: { title: "A" }, elapsedTime: 10 },
      [],
    ],
    [
      "counting, pause: the elapsed time is frozen",
      [startA, 10, pause, 30],
      { isTaskStarted: true, isTimerRunning: false, _startedAt: null, elapsedTime: 10, _pausedElapsed: 10 },
      [],
    ],
    [
      "paused, start: resumes with the new task and the target of the settings",
      [startA, 10, pause, target(120), startListed, 5],
      { isTimerRunning: true, doingTask: { id: "t1", title: "Listed" }, targetTime: 120, elapsedTime: 15 },
      [],
    ],
    [
      "paused, restart: resumes with task and target unchanged",
      [startA, 10, pause, target(120), restart, 5],
      { isTimerRunning: true, doingTask: { title: "A" }, targetTime: 60, elapsedTime: 15 },
      [],
    ],
    [
      "counting, done on a typed title: recorded as done",
      [startA, 20, done],
      { ...idle, targetTime: 60 },
      [{ status: "done", elapsedTime: 20, titleSnapshot: "A", targetTime: 60 }],
    ],
    [
      "paused, not done: the paused time is recorded",
      [startListed, 12.3, pause, 40, notDone],
      idle,
      [{ status: "not_done", elapsedTime: 12.3, titleSnapshot: "Listed", targetTime: 60 }],
    ],
    // Not recomputed at the end: the last tick's value, up to half a second behind.
    [
      "counting, done between ticks: the last tick's elapsed time",
      [startA, 20.4, done],
      idle,
      [{ status: "done", elapsedTime: 20, titleSnapshot: "A", targetTime: 60 }],
    ],
    [
      "start while counting changes nothing",
      [startA, 10, startListed, 1],
      { doingTask: { title: "A" }, elapsedTime: 11 },
      [],
    ],
    [
      "pause while paused changes nothing",
      [startA, 10, pause, 5, pause],
      { isTimerRunning: false, elapsedTime: 10 },
      [],
    ],
    ["restart without a run changes nothing", [restart, 10], idle, []],
    ["reset without a run records nothing", [done, notDone], idle, []],
    [
      "a target changed during a run leaves it alone",
      [startA, target(120), 59.5],
      { targetTime: 60, elapsedTime: 59.5 },
      [],
    ],
    [
      "a target lowered below the elapsed time fires the time-up on resume",
      [startA, 30, pause, target(20), startA, 0],
      { isTimerRunning: true, doingTask: { title: "A" }, targetTime: 20, elapsedTime: 0 },
      [{ status: "not_done", elapsedTime: 30, titleSnapshot: "A", targetTime: 20 }],
    ],
  ])("%s", (_, steps, expected, records) => {
    const timers = run(steps);
    expect(timers.taskTimer.getState()).toMatchObject(expected);
    expect(timers.records).toEqual(records);
  });

  it("marks a listed task done when its run ends done, and only then", () => {
    expect(run([startListed, 5, done]).markedDone).toEqual(["t1"]);
    expect(run([startListed, 5, notDone]).markedDone).toEqual([]);
    expect(run([startA, 5, done]).markedDone).toEqual([]);
  });

  it("keeps a typed title with its spaces in the run and the record", () => {
    const timers = run([
      (t) => {
        t.taskTimer.start({ title: " 資料 " });
      },
      3,
      done,
    ]);
    expect(timers.records[0]?.titleSnapshot).toBe(" 資料 ");
  });

  it("at a 60 s target ends the run as not done, alerts, and starts the same task afresh", () => {
    const timers = run([startListed, 59.5]);
    expect(timers.records).toEqual([]);
    seconds(0.5);
    expect(timers.alerts).toEqual([["タスク時間切れ - 再開", "Listedを再開しました"]]);
    expect(timers.records).toHaveLength(1);
    expect(timers.records[0]).toMatchObject({ status: "not_done", titleSnapshot: "Listed", targetTime: 60 });
    expect(Math.abs((timers.records[0]?.elapsedTime ?? 0) - 60)).toBeLessThanOrEqual(0.5);
    expect(timers.markedDone).toEqual([]);
    expect(timers.taskTimer.getState()).toMatchObject({
      isTimerRunning: true,
      doingTask: { id: "t1", title: "Listed" },
      elapsedTime: 0,
    });
    seconds(60);
    expect(timers.records).toHaveLength(2);
    expect(timers.alerts).toHaveLength(2);
  });

  it("after a pause at 10 s reaches the time-up after the remaining 50 s of counting", () => {
    const timers = run([startA, 10, pause, 300, restart, 49.5]);
    expect(timers.records).toEqual([]);
    seconds(0.5);
    expect(timers.records).toMatchObject([{ status: "not_done", elapsedTime: 60 }]);
  });

  it("fires the time-up once on the first tick after a sleep past the target", () => {
    const timers = run([startA, 20]);
    jumpWallClock(3600);
    expect(timers.records).toEqual([]);
    seconds(0.5);
    expect(timers.alerts).toHaveLength(1);
    expect(timers.records).toMatchObject([{ status: "not_done", titleSnapshot: "A" }]);
    expect(timers.records[0]?.elapsedTime).toBeCloseTo(3620.5, 6);
    expect(timers.taskTimer.getState()).toMatchObject({ isTimerRunning: true, elapsedTime: 0 });
    // The old one-shot timer is gone: the next time-up belongs to the fresh run.
    seconds(40);
    expect(timers.records).toHaveLength(1);
    seconds(20);
    expect(timers.records).toHaveLength(2);
  });

  it("draws the bar half a tick ahead while counting and never past full", () => {
    const state = { elapsedTime: 10, targetTime: 60 } as TaskTimerState;
    expect(taskTimerProgress({ ...state, isTimerRunning: true })).toBeCloseTo(10.5 / 60);
    expect(taskTimerProgress({ ...state, isTimerRunning: false })).toBeCloseTo(10 / 60);
    expect(taskTimerProgress({ ...state, elapsedTime: 59.8, isTimerRunning: true })).toBe(1);
  });
});

describe("the task timer across restarts", () => {
  it("writes all eight fields under taskTimer after every change, not at load", () => {
    const storage = memoryPreferences();
    const timers = openTimers(storage, { taskTargetTime: 60 });
    expect(storage.items.has("taskTimer")).toBe(false);
    timers.taskTimer.setTaskName("資");
    expect(storage.items.get("taskTimer")).toBe(
      '{"state":{"_startedAt":null,"_pausedElapsed":0,"doingTask":null,"taskName":"資","isTaskStarted":false,"isTimerRunning":false,"elapsedTime":0,"targetTime":60},"version":0}',
    );
    timers.taskTimer.start({ id: "t1", title: "資料" });
    seconds(1);
    expect(JSON.parse(storage.items.get("taskTimer") ?? "")).toMatchObject({
      state: { doingTask: { id: "t1", title: "資料" }, elapsedTime: 1, _startedAt: START },
    });
  });

  it("goes on counting a run closed ten minutes ago, the closed time included", () => {
    const storage = memoryPreferences();
    const first = openTimers(storage);
    first.taskTimer.start({ title: "A" });
    seconds(30);
    first.close();
    jumpWallClock(600);
    const second = openTimers(storage);
    expect(second.taskTimer.getState()).toMatchObject({ isTimerRunning: true, elapsedTime: 30 });
    seconds(0.5);
    expect(second.taskTimer.getState().elapsedTime).toBeCloseTo(630.5, 6);
    // The time-up comes after the stored target minus the stored elapsed time, counted from the load.
    seconds(1800 - 630.5 - 0.5);
    expect(second.records).toEqual([]);
    seconds(0.5);
    expect(second.records).toHaveLength(1);
  });

  it("brings a paused run back paused, and an idle store idle with the last run's target", () => {
    const storage = memoryPreferences();
    const first = openTimers(storage, { taskTargetTime: 60 });
    first.taskTimer.start({ title: "A" });
    seconds(12);
    first.taskTimer.pause();
    first.close();
    jumpWallClock(600);
    const second = openTimers(storage, { taskTargetTime: 300 });
    expect(second.taskTimer.getState()).toMatchObject({
      isTimerRunning: false,
      isTaskStarted: true,
      elapsedTime: 12,
      targetTime: 60,
    });
    expect(vi.getTimerCount()).toBe(0);
    second.taskTimer.reset("not_done");
    const third = openTimers(storage, { taskTargetTime: 300 });
    expect(third.taskTimer.getState()).toMatchObject({ ...idle, targetTime: 60 });
  });

  it("stops a restored counting state that has no task without recording anything", () => {
    const storage = memoryPreferences();
    storage.setItem(
      "taskTimer",
      JSON.stringify({
        state: { _startedAt: START - 100_000, isTimerRunning: true, isTaskStarted: true, targetTime: 60 },
        version: 0,
      }),
    );
    const timers = openTimers(storage);
    seconds(1);
    expect(timers.records).toEqual([]);
    expect(timers.alerts).toEqual([]);
    expect(vi.getTimerCount()).toBe(0);
  });
});
