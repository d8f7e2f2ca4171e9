import { describe, expect, it } from "vitest";

import { DURATION_RANGES, type DurationField, minutesLabel, stepDown, stepUp } from "./durationStep";

describe("a duration stepper", () => {
  // field, value before, minus gives, plus gives
  const cases: [DurationField, number, number, number][] = [
    ["taskTargetTime", 1800, 1500, 2100],
    ["taskTargetTime", 600, 300, 900],
    ["taskTargetTime", 300, 60, 600],
    ["taskTargetTime", 60, 60, 300],
    ["taskTargetTime", 5400, 5100, 5400],
    ["taskTargetTime", 5100, 4800, 5400],
    // a value off the grid (stored by hand): minus never goes below one step, plus is capped
    ["taskTargetTime", 90, 60, 300],
    ["taskTargetTime", 301, 300, 601],
    ["taskTargetTime", 5300, 5000, 5400],
    ["pomodoroWorkTime", 1500, 1200, 1800],
    ["pomodoroWorkTime", 5400, 5100, 5400],
    ["pomodoroBreakTime", 300, 60, 600],
    ["pomodoroBreakTime", 1800, 1500, 1800],
    ["pomodoroBreakTime", 1700, 1400, 1800],
    ["pomodoroLongBreakTime", 3600, 3300, 3900],
    ["pomodoroLongBreakTime", 7200, 6900, 7200],
    ["pomodoroLongBreakTime", 60, 60, 300],
  ];
  it.each(cases)("%s at %i: minus gives %i, plus gives %i", (field, value, down, up) => {
    const range = DURATION_RANGES[field];
    expect(stepDown(value, range)).toBe(down);
    expect(stepUp(value, range)).toBe(up);
  });

  it("walks down from 1800 to the floor and stays there", () => {
    const range = DURATION_RANGES.taskTargetTime;
    const walk = [1800];
    for (let i = 0; i < 7; i++) walk.push(stepDown(walk.at(-1) ?? 0, range));
    expect(walk).toEqual([1800, 1500, 1200, 900, 600, 300, 60, 60]);
  });

  it.each([
    [1800, "30分"],
    [60, "1分"],
    [90, "1.5分"],
    [7200, "120分"],
  ])("shows %i seconds as %s", (seconds, text) => {
    expect(minutesLabel(seconds)).toBe(text);
  });
});
