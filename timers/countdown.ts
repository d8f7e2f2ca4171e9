import type { Clock } from "../foundation/clock";

const TICK_MS = 500;

export interface CountdownHandlers {
  /** Delay of the one-shot time-up timer; zero or less fires at the next opportunity. */
  delayMs: number;
  /** Publishes the elapsed time; answers whether the run has reached its target. */
  tick: () => boolean;
  timeUp: () => void;
}

export interface Countdown {
  start: (handlers: CountdownHandlers) => void;
  stop: () => void;
}

// The two timers of a counting run: the tick and the one-shot time-up timer. The one-shot runs on
// a clock that stands still while the machine sleeps, so after a resume the tick, which reads the
// wall clock, finds the target passed and raises the time-up itself. Both timers are cancelled
// before the time-up runs, so it comes once, whichever of them sees it first.
export function createCountdown(clock: Clock): Countdown {
  let cancels: (() => void)[] = [];
  function stop() {
    for (const cancel of cancels) cancel();
    cancels = [];
  }
  return {
    stop,
    start({ delayMs, tick, timeUp }) {
      stop();
      const fire = () => {
        stop();
        timeUp();
      };
      cancels = [
        clock.every(TICK_MS, () => {
          if (tick()) fire();
        }),
        clock.after(Math.max(0, delayMs), fire),
      ];
    },
  };
}
