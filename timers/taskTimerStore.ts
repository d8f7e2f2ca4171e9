import type { TaskAction } from "../tasks/actions/applyAction";
import { createPersistedStore } from "../foundation/persistedStore";
import type { PreferenceStorageSource } from "../foundation/preferenceStorage";
import type { SettingsState } from "../ui/settingsStore";
import type { Listener } from "../foundation/store";
import type { Alerts } from "./alerts";
import { type Clock, systemClock } from "../foundation/clock";
import { createCountdown, elapsedSeconds } from "./countdown";
import type { HistoryStore } from "./historyStore";

/** The task of a run: a typed title, or a task of the list with its id. */
export interface TaskReference {
  title: string;
  id?: string;
}

export interface TaskTimerState {
  _startedAt: number | null;
  _pausedElapsed: number;
  doingTask: TaskReference | null;
  taskName: string;
  isTaskStarted: boolean;
  isTimerRunning: boolean;
  elapsedTime: number;
  targetTime: number;
}

export type TaskRunEnd = "done" | "not_done";

// Every field but the target as it is when there is no run: at first, and after each end.
const NO_RUN: Omit<TaskTimerState, "targetTime"> = {
  _startedAt: null,
  _pausedElapsed: 0,
  doingTask: null,
  taskName: "",
  isTaskStarted: false,
  isTimerRunning: false,
  elapsedTime: 0,
};

export interface TaskTimerStore {
  getState: () => TaskTimerState;
  subscribe: (listener: Listener) => () => void;
  /** Starts a run, or resumes a paused one with this task and the target of the settings. */
  start: (task: TaskReference) => void;
  pause: () => void;
  /** Resumes a paused run with its task and target unchanged. */
  restart: () => void;
  /** Ends the run, records it and clears the state. */
  reset: (status: TaskRunEnd) => void;
  setTaskName: (name: string) => void;
  _startTimer: () => void;
  _stopTimer: () => void;
}

export interface TaskTimerOptions {
  settings: { getState: () => Pick<SettingsState, "taskTargetTime"> };
  history: Pick<HistoryStore, "add">;
  tasks: { dispatch: (action: TaskAction) => unknown };
  alerts: Pick<Alerts, "showAlert">;
  clock?: Clock;
  storage?: PreferenceStorageSource;
}

const TIME_UP_TITLE = "タスク時間切れ - 再開";

/** The filled share of the bar; while counting it runs half a tick ahead, where its animation ends. */
export function taskTimerProgress({ elapsedTime, targetTime, isTimerRunning }: TaskTimerState): number {
  return Math.min(1, (elapsedTime + (isTimerRunning ? 0.5 : 0)) / targetTime);
}

export function createTaskTimerStore(options: TaskTimerOptions): TaskTimerStore {
  const clock = options.clock ?? systemClock;
  const store = createPersistedStore<TaskTimerState>(
    { ...NO_RUN, targetTime: options.settings.getState().taskTargetTime },
    { key: "taskTimer", storage: options.storage, nullableKinds: { _startedAt: "number", doingTask: "object" } },
  );
  const countdown = createCountdown(clock);

  function currentElapsed() {
    const { _startedAt, _pausedElapsed } = store.getState();
    return _startedAt === null ? undefined : elapsedSeconds(_pausedElapsed, _startedAt, clock.now());
  }

  function timeUp() {
    const { doingTask } = store.getState();
    if (doingTask === null) {
      countdown.stop();
      return;
    }
    options.alerts.showAlert(TIME_UP_TITLE, `${doingTask.title}を再開しました`);
    timer.reset("not_done");
    timer.start(doingTask);
  }

  const timer: TaskTimerStore = {
    getState: store.getState,
    subscribe: store.subscribe,

    start(task) {
      if (store.getState().isTimerRunning) return;
      store.setState({
        doingTask: task,
        taskName: "",
        targetTime: options.settings.getState().taskTargetTime,
        _startedAt: clock.now(),
        isTaskStarted: true,
        isTimerRunning: true,
      });
      timer._startTimer();
    },

    restart() {
      const { isTimerRunning, isTaskStarted } = store.getState();
      if (isTimerRunning || !isTaskStarted) return;
      store.setState({ _startedAt: clock.now(), isTimerRunning: true });
      timer._startTimer();
    },

    pause() {
      const { isTimerRunning, _pausedElapsed } = store.getState();
      if (!isTimerRunning) return;
      const elapsed = currentElapsed() ?? _pausedElapsed;
      store.setState({ elapsedTime: elapsed, _pausedElapsed: elapsed, _startedAt: null, isTimerRunning: false });
      timer._stopTimer();
    },

    reset(status) {
      const { isTaskStarted, doingTask, targetTime, elapsedTime } = store.getState();
      // Without a run there is nothing to record; the panel disables its buttons then anyway.
      if (!isTaskStarted) return;
      void options.history.add({ status, titleSnapshot: doingTask?.title ?? "", targetTime, elapsedTime });
      if (status === "done" && doingTask?.id !== undefined) {
        options.tasks.dispatch({ type: "setDone", payload: { taskId: doingTask.id, done: true } });
      }
      timer._stopTimer();
      store.setState(NO_RUN);
    },

    setTaskName(name) {
      store.setState({ taskName: name });
    },

    _startTimer() {
      const { targetTime, elapsedTime } = store.getState();
      countdown.start({
        delayMs: (targetTime - elapsedTime) * 1000,
        tick() {
          const elapsed = currentElapsed();
          if (elapsed === undefined) return false;
          store.setState({ elapsedTime: elapsed });
          return elapsed >= store.getState().targetTime;
        },
        timeUp,
      });
    },

    _stopTimer: countdown.stop,
  };

  // A run that was counting at close goes on from its stored start instant, so the time the
  // application was closed counts.
  if (store.getState().isTimerRunning) timer._startTimer();
  return timer;
}
