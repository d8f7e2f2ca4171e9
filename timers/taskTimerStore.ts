import { type Clock, systemClock } from "../foundation/clock";
import { createPersistedStore } from "../foundation/persistedStore";
import type { PreferenceStorageSource } from "../foundation/preferenceStorage";
import type { Listener } from "../foundation/store";
import type { Alerts } from "./alerts";
import { type CountingState, createCounting } from "./counting";
import type { HistoryStore } from "./historyStore";

/** The task of a run: a typed title, or a task of the list with its id. */
export interface TaskReference {
  title: string;
  id?: string;
}

export interface TaskTimerState extends CountingState {
  doingTask: TaskReference | null;
  taskName: string;
  isTaskStarted: boolean;
}

export type TaskRunEnd = "done" | "not_done";

// Every field but the target as it is when there is no run: at first, and after each end. The
// order is the order of the members in the stored document.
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
  /** Stops counting; given an earlier instant, the run keeps only what it counted up to then. */
  pause: (at?: number) => void;
  /** Resumes a paused run with its task and target unchanged. */
  restart: () => void;
  /** Ends the run, records it and clears the state. */
  reset: (status: TaskRunEnd) => void;
  setTaskName: (name: string) => void;
  /** Adds seconds to the run's count (time away the user chose to count); nothing without a run. */
  addElapsed: (seconds: number) => void;
}

/** What the task timer needs from the settings: the target of a new run, read when it starts. */
export interface TaskTargetSetting {
  getState: () => { taskTargetTime: number };
}

/** What the task timer needs from the task list: a run of a listed task that ends done marks it done. */
export interface TaskCompletion {
  markDone: (taskId: string) => void;
}

export interface TaskTimerOptions {
  settings: TaskTargetSetting;
  history: Pick<HistoryStore, "add">;
  tasks: TaskCompletion;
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
  const store = createPersistedStore<TaskTimerState>(
    { ...NO_RUN, targetTime: options.settings.getState().taskTargetTime },
    { key: "taskTimer", storage: options.storage, nullableKinds: { _startedAt: "number", doingTask: "object" } },
  );
  const counting = createCounting({
    getState: store.getState,
    setState: store.setState,
    clock: options.clock ?? systemClock,
    timeUp,
  });

  function timeUp() {
    const { doingTask } = store.getState();
    if (doingTask === null) {
      counting.stop();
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
        isTaskStarted: true,
        ...counting.started(),
      });
      counting.countDown();
    },

    restart() {
      const { isTimerRunning, isTaskStarted } = store.getState();
      if (isTimerRunning || !isTaskStarted) return;
      store.setState(counting.started());
      counting.countDown();
    },

    pause(at) {
      if (!store.getState().isTimerRunning) return;
      store.setState(counting.paused(at));
    },

    addElapsed(seconds) {
      const { isTaskStarted, isTimerRunning } = store.getState();
      if (!isTaskStarted) return;
      store.setState(counting.credited(seconds));
      // The time-up moves nearer, or is already due.
      if (isTimerRunning) counting.countDown();
    },

    reset(status) {
      const { isTaskStarted, doingTask, targetTime, elapsedTime } = store.getState();
      // Without a run there is nothing to record; the panel disables its buttons then anyway.
      if (!isTaskStarted) return;
      void options.history.add({ status, titleSnapshot: doingTask?.title ?? "", targetTime, elapsedTime });
      if (status === "done" && doingTask?.id !== undefined) options.tasks.markDone(doingTask.id);
      counting.stop();
      store.setState(NO_RUN);
    },

    setTaskName(name) {
      store.setState({ taskName: name });
    },
  };

  // A run that was counting at close goes on from its stored start instant, so the time the
  // application was closed counts.
  if (store.getState().isTimerRunning) counting.countDown();
  return timer;
}
