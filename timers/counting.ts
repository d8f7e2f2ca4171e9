import type { Clock } from "../foundation/clock";
import { createCountdown } from "./countdown";

/**
 * The members of a timer's state its counting reads and writes. The names are those of the
 * stored documents, which a run that was counting at close is restored from.
 */
export interface CountingState {
  /** The wall-clock instant the current stretch began, or null while nothing counts. */
  _startedAt: number | null;
  /** What earlier stretches of the run counted, in seconds. */
  _pausedElapsed: number;
  elapsedTime: number;
  targetTime: number;
  isTimerRunning: boolean;
}

/** A run that counts nothing and holds no count. */
export const NOT_COUNTING = { _startedAt: null, _pausedElapsed: 0, elapsedTime: 0, isTimerRunning: false } as const;

export interface Counting {
  /** The changes that make the run count from now on, on top of what it counted before. */
  started: () => Pick<CountingState, "_startedAt" | "isTimerRunning">;
  /**
   * Stops the countdown; the changes that keep what the run counted, standing still. Given an
   * earlier instant, the run keeps only what it counted up to then (never less than at the
   * start of its current stretch).
   */
  paused: (at?: number) => Pick<CountingState, "_startedAt" | "_pausedElapsed" | "elapsedTime" | "isTimerRunning">;
  /** The changes that add seconds to what the run has counted; a counting run's countdown must be armed again. */
  credited: (seconds: number) => Pick<CountingState, "_pausedElapsed" | "elapsedTime">;
  /** Publishes the elapsed time every tick and calls the time-up once the state's target is reached. */
  countDown: () => void;
  /** Cancels the tick and the time-up, leaving the state as it is. */
  stop: () => void;
}

// The counting both timers share: the elapsed time always comes from the wall clock (the start
// of the current stretch plus what earlier stretches counted), so a sleep or a closed
// application counts as time that passed.
export function createCounting(options: {
  getState: () => CountingState;
  setState: (changes: Partial<CountingState>) => void;
  clock: Clock;
  timeUp: () => void;
}): Counting {
  const { getState, setState, clock, timeUp } = options;
  const countdown = createCountdown(clock);

  // Up to `at` when given, which is never taken before the current stretch began.
  function elapsed(at?: number) {
    const { _startedAt, _pausedElapsed } = getState();
    if (_startedAt === null) return _pausedElapsed;
    const until = at === undefined ? clock.now() : Math.max(at, _startedAt);
    return _pausedElapsed + (until - _startedAt) / 1000;
  }

  return {
    started: () => ({ _startedAt: clock.now(), isTimerRunning: true }),
    paused(at) {
      countdown.stop();
      const counted = elapsed(at);
      return { elapsedTime: counted, _pausedElapsed: counted, _startedAt: null, isTimerRunning: false };
    },
    credited(seconds) {
      const { _pausedElapsed } = getState();
      return { _pausedElapsed: _pausedElapsed + seconds, elapsedTime: elapsed() + seconds };
    },
    countDown() {
      const { targetTime, elapsedTime } = getState();
      countdown.start({
        delayMs: (targetTime - elapsedTime) * 1000,
        tick() {
          if (getState()._startedAt === null) return false;
          const counted = elapsed();
          setState({ elapsedTime: counted });
          return counted >= getState().targetTime;
        },
        timeUp,
      });
    },
    stop: countdown.stop,
  };
}
