import { type Clock, localDateKey, systemClock } from "../foundation/clock";
import { createPersistedStore } from "../foundation/persistedStore";
import type { PreferenceStorageSource } from "../foundation/preferenceStorage";
import type { Listener } from "../foundation/store";
import type { Alerts } from "./alerts";
import { type CountingState, createCounting, NOT_COUNTING } from "./counting";
import type { HistoryStore } from "./historyStore";
import type { TaskTimerStore } from "./taskTimerStore";

export type PomodoroMode = "work" | "break" | "longBreak";

export interface PomodoroState extends CountingState {
  /** The local calendar date (YYYY-MM-DD) to which cycleCount belongs. */
  _currentDate: string;
  mode: PomodoroMode;
  cycleCount: number;
}

export interface PomodoroStore {
  getState: () => PomodoroState;
  subscribe: (listener: Listener) => () => void;
  /** Begins or resumes counting; an automatic start of a work period also resumes the task timer. */
  start: (automatic?: boolean) => void;
  /** Stops counting; given an earlier instant, the period keeps only what it counted up to then. */
  pause: (at?: number) => void;
  /** Adds seconds to the current period's count (time away the user chose to count). */
  addElapsed: (seconds: number) => void;
  /** Makes the mode the current period, idle at its full length; what the left period counted is dropped. */
  switchMode: (mode: PomodoroMode) => void;
  /** Records the period that ran out and clears its count; an automatic end of work pauses the task timer. */
  end: (automatic?: boolean) => void;
  resetCycles: () => void;
}

/** What the pomodoro needs from the settings: the length of each kind of period. */
export interface PeriodSettings {
  pomodoroWorkTime: number;
  pomodoroBreakTime: number;
  pomodoroLongBreakTime: number;
}

export interface PomodoroOptions {
  settings: { getState: () => PeriodSettings };
  history: Pick<HistoryStore, "add">;
  taskTimer: Pick<TaskTimerStore, "pause" | "restart">;
  alerts: Pick<Alerts, "showAlert">;
  clock?: Clock;
  storage?: PreferenceStorageSource;
}

const WORK_DONE_ALERT = ["ポモドーロ作業完了", "タスク終了・一時停止後に休憩に切り替わります"] as const;
const BREAK_DONE_ALERT = ["休憩完了", "作業を再開しましょう"] as const;

/** The length of a mode's period, read from the settings when it is needed; an unknown mode is work. */
function periodLength(settings: PeriodSettings, mode: string): number {
  if (mode === "break") return settings.pomodoroBreakTime;
  if (mode === "longBreak") return settings.pomodoroLongBreakTime;
  return settings.pomodoroWorkTime;
}

export function remainingTime({ targetTime, elapsedTime }: Pick<PomodoroState, "targetTime" | "elapsedTime">): number {
  return Math.max(0, targetTime - elapsedTime);
}

/** The height of the dial's level as a share: draining during work, rising during a break. */
export function dialLevel(state: PomodoroState): number {
  const done = Math.min(
    1,
    (state.targetTime - remainingTime(state) + (state.isTimerRunning ? 0.5 : 0)) / state.targetTime,
  );
  return state.mode === "work" ? 1 - done : done;
}

export function createPomodoroStore(options: PomodoroOptions): PomodoroStore {
  const clock = options.clock ?? systemClock;
  const length = (mode: string) => periodLength(options.settings.getState(), mode);
  const store = createPersistedStore<PomodoroState>(
    {
      _startedAt: null,
      _pausedElapsed: 0,
      _currentDate: localDateKey(clock.now()),
      mode: "work",
      elapsedTime: 0,
      targetTime: length("work"),
      isTimerRunning: false,
      cycleCount: 0,
    },
    { key: "pomodoro", storage: options.storage, nullableKinds: { _startedAt: "number" } },
  );
  const counting = createCounting({ getState: store.getState, setState: store.setState, clock, timeUp });

  function timeUp() {
    const { mode } = store.getState();
    const [title, body] = mode === "work" ? WORK_DONE_ALERT : BREAK_DONE_ALERT;
    options.alerts.showAlert(title, body);
    pomodoro.end(true);
    pomodoro.switchMode(mode === "work" ? "break" : "work");
    pomodoro.start(true);
  }

  const pomodoro: PomodoroStore = {
    getState: store.getState,
    subscribe: store.subscribe,

    start(automatic = false) {
      const { isTimerRunning, mode } = store.getState();
      if (isTimerRunning) return;
      counting.stop();
      if (automatic && mode === "work") options.taskTimer.restart();
      store.setState(counting.started());
      counting.countDown();
    },

    pause(at) {
      if (!store.getState().isTimerRunning) return;
      store.setState(counting.paused(at));
    },

    addElapsed(seconds) {
      store.setState(counting.credited(seconds));
      // The time-up moves nearer, or is already due.
      if (store.getState().isTimerRunning) counting.countDown();
    },

    switchMode(mode) {
      counting.stop();
      store.setState({ mode, targetTime: length(mode), ...NOT_COUNTING });
    },

    end(automatic = false) {
      const { mode, cycleCount, targetTime, elapsedTime } = store.getState();
      const work = mode === "work";
      void options.history.add({
        status: work ? "pomodoro_work" : "pomodoro_break",
        titleSnapshot: work ? `ポモドーロ作業 #${String(cycleCount + 1)}` : "休憩",
        targetTime,
        elapsedTime,
      });
      counting.stop();
      if (automatic && work) options.taskTimer.pause();
      store.setState({ cycleCount: work ? cycleCount + 1 : cycleCount, ...NOT_COUNTING });
    },

    resetCycles() {
      store.setState({ _currentDate: localDateKey(clock.now()), cycleCount: 0 });
    },
  };

  // The count belongs to a local calendar day: a new day begins idle at work, count 0, and
  // whatever was counting at close is dropped. On the same day a counting period goes on from
  // its stored start instant.
  if (store.getState()._currentDate !== localDateKey(clock.now())) {
    pomodoro.resetCycles();
    pomodoro.switchMode("work");
  } else if (store.getState().isTimerRunning) {
    counting.countDown();
  }
  return pomodoro;
}
