// Where the timers read the time and set their callbacks. The elapsed time always comes from the
// wall clock, while the callbacks run on the web view's timers, whose clock stops while the
// machine sleeps: tests replace both to play a sleep, a jump or a long run in no time.
export interface Clock {
  /** Wall-clock milliseconds since 1970. */
  now(): number;
  /** Calls `run` every `ms` milliseconds until the returned function cancels it. */
  every(ms: number, run: () => void): () => void;
  /** Calls `run` once after `ms` milliseconds unless the returned function cancels it first. */
  after(ms: number, run: () => void): () => void;
}

export const systemClock: Clock = {
  now: () => Date.now(),
  every(ms, run) {
    const id = setInterval(run, ms);
    return () => {
      clearInterval(id);
    };
  },
  after(ms, run) {
    const id = setTimeout(run, ms);
    return () => {
      clearTimeout(id);
    };
  },
};

/** The local calendar date of the instant as YYYY-MM-DD. */
export function localDateKey(epochMs: number): string {
  const date = new Date(epochMs);
  const pad = (value: number) => String(value).padStart(2, "0");
  return `${String(date.getFullYear())}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}
