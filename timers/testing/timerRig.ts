import { vi } from "vitest";

import type { NewTaskHistory } from "../../foundation/records";
import { type Clock, systemClock } from "../../foundation/clock";
import type { PreferenceStorage } from "../../foundation/preferenceStorage";
import { createStore } from "../../foundation/store";
import { createPomodoroStore, type PeriodSettings } from "../pomodoroStore";
import { createTaskTimerStore, type TaskTargetSetting } from "../taskTimerStore";

// One application's worth of timers over a preference storage that outlives it, so a test can
// close the application (its timers stop) and open it again on the same documents. The wall
// clock and the timers are Vitest's fake ones: advancing moves both, setSystemTime moves only
// the wall clock, as a suspended machine sees it on resume.
type TimerSettings = ReturnType<TaskTargetSetting["getState"]> & PeriodSettings;

// The lengths the application starts with when nothing is set.
const DEFAULT_LENGTHS: TimerSettings = {
  taskTargetTime: 1800,
  pomodoroWorkTime: 1500,
  pomodoroBreakTime: 300,
  pomodoroLongBreakTime: 3600,
};

// The system clock, with a way to cancel every callback still set through it: what closing the
// application does to its timers.
function closableClock() {
  const cancels = new Set<() => void>();
  const track = (cancel: () => void) => {
    cancels.add(cancel);
    return () => {
      cancels.delete(cancel);
      cancel();
    };
  };
  const clock: Clock = {
    now: () => systemClock.now(),
    every: (ms, run) => track(systemClock.every(ms, run)),
    after: (ms, run) => track(systemClock.after(ms, run)),
  };
  return {
    clock,
    close: () => {
      for (const cancel of cancels) cancel();
      cancels.clear();
    },
  };
}

export function openTimers(storage: PreferenceStorage, settings: Partial<TimerSettings> = {}) {
  const settingsStore = createStore<TimerSettings>({ ...DEFAULT_LENGTHS, ...settings });
  const { clock, close } = closableClock();
  const records: NewTaskHistory[] = [];
  const alerts: [string, string][] = [];
  const markedDone: string[] = [];
  const history = {
    add: (run: NewTaskHistory) => {
      records.push(run);
      return Promise.resolve();
    },
  };
  const showAlert = (title: string, body: string) => void alerts.push([title, body]);
  const taskTimer = createTaskTimerStore({
    settings: settingsStore,
    history,
    tasks: { markDone: (taskId) => void markedDone.push(taskId) },
    alerts: { showAlert },
    clock,
    storage: () => storage,
  });
  const pomodoro = createPomodoroStore({
    settings: settingsStore,
    history,
    taskTimer,
    alerts: { showAlert },
    clock,
    storage: () => storage,
  });
  return { settings: settingsStore, taskTimer, pomodoro, records, alerts, markedDone, close };
}

export const seconds = (value: number) => vi.advanceTimersByTime(value * 1000);

/** Moves the wall clock only: the timers stand still, as during a suspend or a clock change. */
export function jumpWallClock(value: number): void {
  vi.setSystemTime(Date.now() + value * 1000);
}
