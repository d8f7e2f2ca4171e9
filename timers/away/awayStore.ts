import { createPersistedStore } from "../../foundation/persistedStore";
import type { PreferenceStorageSource } from "../../foundation/preferenceStorage";
import type { Listener } from "../../foundation/store";
import type { PomodoroStore } from "../pomodoroStore";
import type { TaskTimerStore } from "../taskTimerStore";
import { type AwayEvent, type AwayHold, NO_HOLD, stepAway, type TimerCommand, type TimerMoment } from "./awayRules";

export interface AwayState {
  /** When the current absence began; null while the user is at the desk. */
  awaySince: number | null;
  taskTimer: AwayHold;
  pomodoro: AwayHold;
}

export interface AwayStore {
  getState: () => AwayState;
  subscribe: (listener: Listener) => () => void;
  /** The user left at `since`; a later signal of the same absence changes nothing. */
  away: (since: number) => void;
  back: (at: number) => void;
  /** The user's answer to the question of the time away: counted or left out. */
  answer: (include: boolean) => void;
}

export interface AwayOptions {
  taskTimer: Pick<TaskTimerStore, "getState" | "subscribe" | "pause" | "restart" | "addElapsed">;
  pomodoro: Pick<PomodoroStore, "getState" | "subscribe" | "pause" | "start" | "addElapsed">;
  storage?: PreferenceStorageSource;
}

/** The time away that waits for an answer, in seconds: the longer of the two timers' spans. */
export function unansweredSeconds(state: AwayState): number {
  return Math.max(state.taskTimer.unanswered, state.pomodoro.unanswered);
}

function isFiniteNumber(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}

// A stored hold the code can work with: a start instant or null, and seconds of zero or more.
// Anything else (an edit by hand, a document of a later version) counts as no hold.
function loadedHold(stored: unknown): AwayHold {
  const { heldSince, unanswered } = (stored ?? {}) as Partial<Record<keyof AwayHold, unknown>>;
  if (!(heldSince === null || isFiniteNumber(heldSince)) || !isFiniteNumber(unanswered) || unanswered < 0) return NO_HOLD;
  return { heldSince, unanswered };
}

interface HeldTimer {
  name: "taskTimer" | "pomodoro";
  moment: () => TimerMoment;
  subscribe: (listener: Listener) => () => void;
  pause: (at: number) => void;
  resume: () => void;
  addElapsed: (seconds: number) => void;
}

// Carries the absences the desktop reports to both timers, by the rules of awayRules. The
// holds are stored, so a question that waits for its answer survives a restart.
export function createAwayStore(options: AwayOptions): AwayStore {
  const store = createPersistedStore<AwayState>(
    { awaySince: null, taskTimer: NO_HOLD, pomodoro: NO_HOLD },
    {
      key: "away",
      storage: options.storage,
      nullableKinds: { awaySince: "number" },
      correctLoaded: (state) => ({ ...state, taskTimer: loadedHold(state.taskTimer), pomodoro: loadedHold(state.pomodoro) }),
    },
  );
  const { taskTimer, pomodoro } = options;
  const timers: HeldTimer[] = [
    {
      name: "taskTimer",
      moment: () => {
        const { isTimerRunning, _startedAt } = taskTimer.getState();
        return { isTimerRunning, startedAt: _startedAt, isBreak: false };
      },
      subscribe: taskTimer.subscribe,
      pause: taskTimer.pause,
      resume: taskTimer.restart,
      addElapsed: taskTimer.addElapsed,
    },
    {
      name: "pomodoro",
      moment: () => {
        const { isTimerRunning, _startedAt, mode } = pomodoro.getState();
        return { isTimerRunning, startedAt: _startedAt, isBreak: mode !== "work" };
      },
      subscribe: pomodoro.subscribe,
      pause: pomodoro.pause,
      // A manual start: resuming the pomodoro here must not resume the task run a second time.
      resume: () => {
        pomodoro.start();
      },
      addElapsed: pomodoro.addElapsed,
    },
  ];

  function carryOut(timer: HeldTimer, command: TimerCommand) {
    if (command === null) return;
    if (command.type === "pauseAt") timer.pause(command.at);
    else if (command.type === "resume") timer.resume();
    else timer.addElapsed(command.seconds);
  }

  function step(timer: HeldTimer, event: AwayEvent) {
    const { hold, command } = stepAway(timer.moment(), store.getState()[timer.name], event);
    if (hold !== store.getState()[timer.name]) store.setState({ [timer.name]: hold });
    carryOut(timer, command);
  }

  // A timer that begins counting while the user is away (work after a break ran out, and the
  // task run the pomodoro resumes with it) is held at once. The step waits until the operation
  // that started it has finished, so the pause does not fall between its halves.
  for (const timer of timers) {
    let wasCounting = timer.moment().isTimerRunning;
    timer.subscribe(() => {
      const counting = timer.moment().isTimerRunning;
      const began = counting && !wasCounting;
      wasCounting = counting;
      if (!began || store.getState().awaySince === null) return;
      queueMicrotask(() => {
        step(timer, { type: "started", away: store.getState().awaySince !== null });
      });
    });
  }

  return {
    getState: store.getState,
    subscribe: store.subscribe,
    away(since) {
      if (store.getState().awaySince !== null) return;
      store.setState({ awaySince: since });
      for (const timer of timers) step(timer, { type: "away", since });
    },
    back(at) {
      if (store.getState().awaySince === null) return;
      // Present again before the timers resume, so their start is not taken for one while away.
      store.setState({ awaySince: null });
      for (const timer of timers) step(timer, { type: "back", at });
    },
    answer(include) {
      for (const timer of timers) step(timer, { type: "answer", include });
    },
  };
}
