// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { memoryPreferences } from "../foundation/testing/memoryPreferences";
import { dialLevel, type PomodoroState } from "./pomodoroStore";
import { jumpWallClock, openTimers, seconds } from "./testing/timerRig";

const START = new Date("2026-12-16T09:00:00Z").getTime();
const lengths = { pomodoroWorkTime: 1500, pomodoroBreakTime: 300, pomodoroLongBreakTime: 3600 };

beforeEach(() => {
  vi.useFakeTimers({ now: START });
});
afterEach(() => {
  vi.useRealTimers();
});

type Timers = ReturnType<typeof openTimers>;
type Step = ((timers: Timers) => void) | number;
const start: Step = (t) => {
  t.pomodoro.start();
};
const pause: Step = (t) => {
  t.pomodoro.pause();
};
// The panel's buttons.
const switchButton: Step = (t) => {
  t.pomodoro.switchMode(t.pomodoro.getState().mode === "work" ? "break" : "work");
};
const longBreakButton: Step = (t) => {
  t.pomodoro.switchMode("longBreak");
  t.pomodoro.start();
};

function run(steps: Step[], storage = memoryPreferences()) {
  const timers = openTimers(storage, lengths);
  for (const step of steps) {
    if (typeof step === "number") seconds(step);
    else step(timers);
  }
  return timers;
}

const workDone = ["ポモドーロ作業完了", "タスク終了・一時停止後に休憩に切り替わります"];
const breakDone = ["休憩完了", "作業を再開しましょう"];

describe("the pomodoro's states, as sequences of events", () => {
  it.each<[string, Step[], Partial<PomodoroState>, { status: string; titleSnapshot: string }[], string[][]]>([
    ["idle work, start: counts from 0", [start, 100], { mode: "work", isTimerRunning: true, elapsedTime: 100 }, [], []],
    [
      "counting, pause: frozen",
      [start, 100, pause, 50],
      { isTimerRunning: false, elapsedTime: 100, _pausedElapsed: 100, _startedAt: null },
      [],
      [],
    ],
    [
      "paused, start: goes on from the paused time",
      [start, 100, pause, 50, start, 10],
      { isTimerRunning: true, elapsedTime: 110 },
      [],
      [],
    ],
    [
      "切替 during work: an idle break at full length, nothing recorded",
      [start, 600, switchButton],
      { mode: "break", isTimerRunning: false, elapsedTime: 0, targetTime: 300, cycleCount: 0 },
      [],
      [],
    ],
    [
      "切替 during a break: an idle work period",
      [start, 1500, switchButton],
      { mode: "work", isTimerRunning: false, targetTime: 1500, cycleCount: 1 },
      [{ status: "pomodoro_work", titleSnapshot: "ポモドーロ作業 #1" }],
      [workDone],
    ],
    [
      "長休憩: a long break counting from 0, nothing recorded",
      [start, 600, longBreakButton, 5],
      { mode: "longBreak", isTimerRunning: true, elapsedTime: 5, targetTime: 3600 },
      [],
      [],
    ],
    [
      "長休憩 during a long break starts it over",
      [longBreakButton, 1000, longBreakButton, 5],
      { mode: "longBreak", isTimerRunning: true, elapsedTime: 5 },
      [],
      [],
    ],
    [
      "work runs out: alert, record #1, a counting break",
      [start, 1500],
      { mode: "break", isTimerRunning: true, elapsedTime: 0, targetTime: 300, cycleCount: 1 },
      [{ status: "pomodoro_work", titleSnapshot: "ポモドーロ作業 #1" }],
      [workDone],
    ],
    [
      "the break runs out: alert, record, a counting work period",
      [start, 1500, 300],
      { mode: "work", isTimerRunning: true, elapsedTime: 0, targetTime: 1500, cycleCount: 1 },
      [
        { status: "pomodoro_work", titleSnapshot: "ポモドーロ作業 #1" },
        { status: "pomodoro_break", titleSnapshot: "休憩" },
      ],
      [workDone, breakDone],
    ],
    [
      "a long break runs out as a break and work follows",
      [longBreakButton, 3600],
      { mode: "work", isTimerRunning: true, cycleCount: 0 },
      [{ status: "pomodoro_break", titleSnapshot: "休憩" }],
      [breakDone],
    ],
    [
      "a work length changed during work applies from the next work period",
      [
        start,
        (t) => {
          t.settings.setState({ pomodoroWorkTime: 600 });
        },
        1500,
        300,
      ],
      { mode: "work", targetTime: 600 },
      [
        { status: "pomodoro_work", titleSnapshot: "ポモドーロ作業 #1" },
        { status: "pomodoro_break", titleSnapshot: "休憩" },
      ],
      [workDone, breakDone],
    ],
  ])("%s", (_, steps, expected, records, alerts) => {
    const timers = run(steps);
    expect(timers.pomodoro.getState()).toMatchObject(expected);
    expect(timers.records).toMatchObject(records);
    expect(timers.alerts).toEqual(alerts);
  });

  it("records each period with the time of its last tick, within half a second of its length", () => {
    const timers = run([start, 1500, 300]);
    expect(timers.records.map((record) => [record.targetTime, record.elapsedTime])).toEqual([
      [1500, 1500],
      [300, 300],
    ]);
  });

  it("pauses a counting task run when work runs out and resumes it when work begins again", () => {
    const timers = run([
      (t) => {
        t.taskTimer.start({ title: "資料" });
      },
      start,
      1500,
    ]);
    expect(timers.taskTimer.getState()).toMatchObject({
      isTimerRunning: false,
      isTaskStarted: true,
      elapsedTime: 1500,
    });
    seconds(300);
    expect(timers.taskTimer.getState()).toMatchObject({ isTimerRunning: true, elapsedTime: 1500 });
    seconds(10);
    expect(timers.taskTimer.getState().elapsedTime).toBe(1510);
  });

  it("leaves the task timer alone on the panel's own start and pause", () => {
    const timers = run([
      (t) => {
        t.taskTimer.start({ title: "資料" });
      },
      (t) => {
        t.taskTimer.pause();
      },
      start,
      10,
      pause,
      start,
      10,
    ]);
    expect(timers.taskTimer.getState()).toMatchObject({ isTimerRunning: false, elapsedTime: 0 });
  });

  it("fires one time-up on the first tick after a sleep past the period's end", () => {
    const timers = run([start, 60]);
    jumpWallClock(7200);
    seconds(0.5);
    expect(timers.alerts).toEqual([workDone]);
    expect(timers.records).toMatchObject([{ status: "pomodoro_work" }]);
    expect(timers.pomodoro.getState()).toMatchObject({ mode: "break", isTimerRunning: true, elapsedTime: 0 });
    seconds(299);
    expect(timers.records).toHaveLength(1);
  });

  it("drains the level during work and fills it during a break, half a tick ahead while counting", () => {
    const state = { mode: "work", targetTime: 100, elapsedTime: 25, isTimerRunning: false } as PomodoroState;
    expect(dialLevel(state)).toBeCloseTo(0.75);
    expect(dialLevel({ ...state, isTimerRunning: true })).toBeCloseTo(0.745);
    expect(dialLevel({ ...state, mode: "break" })).toBeCloseTo(0.25);
    expect(dialLevel({ ...state, mode: "longBreak", elapsedTime: 120 })).toBe(1);
  });
});

describe("the pomodoro across restarts", () => {
  function closedWhileCounting() {
    const storage = memoryPreferences();
    const first = run([start, 1500, 100], storage);
    first.close();
    return storage;
  }

  it("goes on counting on the same day, the closed time included", () => {
    const storage = closedWhileCounting();
    jumpWallClock(120);
    const timers = openTimers(storage, lengths);
    seconds(0.5);
    expect(timers.pomodoro.getState()).toMatchObject({ mode: "break", isTimerRunning: true, cycleCount: 1 });
    expect(timers.pomodoro.getState().elapsedTime).toBeCloseTo(220.5, 6);
    seconds(79.5);
    expect(timers.records).toMatchObject([{ status: "pomodoro_break" }]);
  });

  it("begins a later day idle at work with a count of 0, and nothing fires", () => {
    const storage = closedWhileCounting();
    jumpWallClock(24 * 3600);
    const timers = openTimers(storage, lengths);
    expect(timers.pomodoro.getState()).toMatchObject({
      mode: "work",
      isTimerRunning: false,
      elapsedTime: 0,
      targetTime: 1500,
      cycleCount: 0,
      _currentDate: "2026-12-17",
    });
    seconds(4000);
    expect(timers.records).toEqual([]);
    expect(JSON.parse(storage.items.get("pomodoro") ?? "")).toMatchObject({
      state: { cycleCount: 0, _currentDate: "2026-12-17" },
    });
  });

  it("writes all eight fields under pomodoro, in order", () => {
    const storage = memoryPreferences();
    run([start], storage);
    expect(Object.keys((JSON.parse(storage.items.get("pomodoro") ?? "") as { state: object }).state)).toEqual([
      "_startedAt",
      "_pausedElapsed",
      "_currentDate",
      "mode",
      "elapsedTime",
      "targetTime",
      "isTimerRunning",
      "cycleCount",
    ]);
  });

  describe("in a time zone ahead of UTC", () => {
    let savedZone: string | undefined;
    beforeEach(() => {
      savedZone = process.env.TZ;
      process.env.TZ = "Asia/Tokyo";
    });
    afterEach(() => {
      if (savedZone === undefined) delete process.env.TZ;
      else process.env.TZ = savedZone;
    });

    function countAfterReopening(closedAt: string, reopenedAt: string) {
      vi.setSystemTime(new Date(closedAt));
      const storage = memoryPreferences();
      run([start, 1500, 10], storage).close();
      vi.setSystemTime(new Date(reopenedAt));
      return openTimers(storage, lengths).pomodoro.getState();
    }

    it.each([
      // 08:00 in Tokyo on the next day is still the same UTC date, yet a new local day.
      [
        "starts a new count at local midnight",
        "2026-12-16T20:00:00+09:00",
        "2026-12-17T08:00:00+09:00",
        { cycleCount: 0, isTimerRunning: false, _currentDate: "2026-12-17" },
      ],
      // 08:00 and 10:00 on one local day lie on two UTC dates.
      [
        "keeps the count through the UTC date change",
        "2026-12-16T08:00:00+09:00",
        "2026-12-16T10:00:00+09:00",
        { cycleCount: 1, isTimerRunning: true, _currentDate: "2026-12-16" },
      ],
    ])("%s", (_, closedAt, reopenedAt, expected) => {
      expect(countAfterReopening(closedAt, reopenedAt)).toMatchObject(expected);
    });
  });
});
