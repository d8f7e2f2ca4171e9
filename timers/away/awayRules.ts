// What an absence from the desk (a locked screen, or no input for a while) does to one timer.
// Work that counts stops at the moment the absence began, so the time away is not counted
// behind the user's back; a break goes on, since a break away from the desk is still a break.
// On return the timer counts again at once, and the time away waits for the user's answer:
// counted, or left out. Nothing is dropped without that answer.

/** One timer as the absence sees it. */
export interface TimerMoment {
  isTimerRunning: boolean;
  /** The start of the current counting stretch, or null while it does not count. */
  startedAt: number | null;
  /** A pomodoro break (short or long): it goes on while the user is away. */
  isBreak: boolean;
}

/** What the absence has done to one timer so far. */
export interface AwayHold {
  /** The instant the absence stopped the timer, while the user is still away; else null. */
  heldSince: number | null;
  /** Seconds away that wait for the user's answer, several absences added up. */
  unanswered: number;
}

export const NO_HOLD: AwayHold = { heldSince: null, unanswered: 0 };

export type AwayEvent =
  /** The user left at `since` (which may lie in the past: the last input before an idle time). */
  | { type: "away"; since: number }
  /** The timer began counting; `away` tells whether the user was away then. */
  | { type: "started"; away: boolean }
  | { type: "back"; at: number }
  | { type: "answer"; include: boolean };

export type TimerCommand =
  | { type: "pauseAt"; at: number }
  | { type: "resume" }
  | { type: "addElapsed"; seconds: number }
  | null;

export interface AwayStep {
  hold: AwayHold;
  command: TimerCommand;
}

function countsWork(timer: TimerMoment): boolean {
  return timer.isTimerRunning && !timer.isBreak;
}

export function stepAway(timer: TimerMoment, hold: AwayHold, event: AwayEvent): AwayStep {
  const unchanged: AwayStep = { hold, command: null };
  switch (event.type) {
    case "away": {
      if (!countsWork(timer) || hold.heldSince !== null) return unchanged;
      // A stretch that began after the user left (a work period that followed a break) keeps
      // nothing of the absence before it.
      const at = Math.max(event.since, timer.startedAt ?? event.since);
      return { hold: { ...hold, heldSince: at }, command: { type: "pauseAt", at } };
    }
    case "started": {
      // Work that starts by itself while nobody is there (after a break ran out) stops at once,
      // held from its first instant.
      if (!event.away || !countsWork(timer) || hold.heldSince !== null || timer.startedAt === null) return unchanged;
      return { hold: { ...hold, heldSince: timer.startedAt }, command: { type: "pauseAt", at: timer.startedAt } };
    }
    case "back": {
      if (hold.heldSince === null) return unchanged;
      const away = Math.max(0, event.at - hold.heldSince) / 1000;
      return { hold: { heldSince: null, unanswered: hold.unanswered + away }, command: { type: "resume" } };
    }
    case "answer": {
      if (hold.unanswered === 0) return unchanged;
      return {
        hold: { ...hold, unanswered: 0 },
        command: event.include ? { type: "addElapsed", seconds: hold.unanswered } : null,
      };
    }
  }
}
