import { describe, expect, it } from "vitest";

import { type AwayEvent, type AwayHold, NO_HOLD, stepAway, type TimerCommand, type TimerMoment } from "./awayRules";

const T = 1_000_000;
const counting: TimerMoment = { isTimerRunning: true, startedAt: T - 60_000, isBreak: false };
const paused: TimerMoment = { isTimerRunning: false, startedAt: null, isBreak: false };
const breakCounting: TimerMoment = { isTimerRunning: true, startedAt: T - 60_000, isBreak: true };
// A work period that a break running out started during the absence, after the user left.
const workStartedLater: TimerMoment = { isTimerRunning: true, startedAt: T + 30_000, isBreak: false };
const held: AwayHold = { heldSince: T, unanswered: 0 };
const asked: AwayHold = { heldSince: null, unanswered: 90 };

const cases: [string, TimerMoment, AwayHold, AwayEvent, AwayHold, TimerCommand][] = [
  // leaving
  ["a counting run stops when the absence began", counting, NO_HOLD, { type: "away", since: T }, held, { type: "pauseAt", at: T }],
  [
    "work that started after the user left stops at its own start",
    workStartedLater,
    NO_HOLD,
    { type: "away", since: T },
    { heldSince: T + 30_000, unanswered: 0 },
    { type: "pauseAt", at: T + 30_000 },
  ],
  ["a paused run stays as it is", paused, NO_HOLD, { type: "away", since: T }, NO_HOLD, null],
  ["a break goes on", breakCounting, NO_HOLD, { type: "away", since: T }, NO_HOLD, null],
  ["a second signal of the same absence changes nothing", paused, held, { type: "away", since: T + 5000 }, held, null],
  [
    "an unanswered earlier absence stays while the run stops again",
    counting,
    asked,
    { type: "away", since: T },
    { heldSince: T, unanswered: 90 },
    { type: "pauseAt", at: T },
  ],
  // a time-up during the absence
  [
    "work that a break's end starts while away stops at once",
    workStartedLater,
    NO_HOLD,
    { type: "started", away: true },
    { heldSince: T + 30_000, unanswered: 0 },
    { type: "pauseAt", at: T + 30_000 },
  ],
  ["the break that a work period's end starts while away counts", breakCounting, NO_HOLD, { type: "started", away: true }, NO_HOLD, null],
  ["a start while the user is there is left alone", counting, NO_HOLD, { type: "started", away: false }, NO_HOLD, null],
  // coming back
  [
    "a held run counts again, the time away waits for the answer",
    paused,
    held,
    { type: "back", at: T + 120_000 },
    { heldSince: null, unanswered: 120 },
    { type: "resume" },
  ],
  [
    "the time away adds to an unanswered earlier one",
    paused,
    { heldSince: T, unanswered: 90 },
    { type: "back", at: T + 30_000 },
    { heldSince: null, unanswered: 120 },
    { type: "resume" },
  ],
  ["a run the absence did not stop is left alone", paused, NO_HOLD, { type: "back", at: T }, NO_HOLD, null],
  ["a break that went on is left alone", breakCounting, NO_HOLD, { type: "back", at: T }, NO_HOLD, null],
  // the answer
  ["counted: the time away is added", counting, asked, { type: "answer", include: true }, NO_HOLD, { type: "addElapsed", seconds: 90 }],
  ["left out: the time away is dropped", counting, asked, { type: "answer", include: false }, NO_HOLD, null],
  ["counted on a paused run: added all the same", paused, asked, { type: "answer", include: true }, NO_HOLD, { type: "addElapsed", seconds: 90 }],
  ["an answer with nothing asked changes nothing", counting, NO_HOLD, { type: "answer", include: true }, NO_HOLD, null],
];

describe("what an absence does to a timer", () => {
  it.each(cases)("%s", (_name, timer, hold, event, nextHold, command) => {
    expect(stepAway(timer, hold, event)).toEqual({ hold: nextHold, command });
  });
});
