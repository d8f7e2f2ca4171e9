import type { SettingsState } from "../settingsStore";

export interface DurationRange {
  min: number;
  max: number;
  step: number;
}

// Every duration moves in 5-minute steps with one minute as the floor, so the values reached
// from the defaults are 60 and the multiples of 300.
const STEP = 300;
const MIN = 60;

export type DurationField = keyof Pick<
  SettingsState,
  "taskTargetTime" | "pomodoroWorkTime" | "pomodoroBreakTime" | "pomodoroLongBreakTime" | "idleTime"
>;

export const DURATION_RANGES: Record<DurationField, DurationRange> = {
  taskTargetTime: { min: MIN, max: 5400, step: STEP },
  pomodoroWorkTime: { min: MIN, max: 5400, step: STEP },
  pomodoroBreakTime: { min: MIN, max: 1800, step: STEP },
  pomodoroLongBreakTime: { min: MIN, max: 7200, step: STEP },
  idleTime: { min: MIN, max: 3600, step: STEP },
};

// Below one step the value falls to the minimum; from the minimum it climbs to one step. At
// either end the same value comes back, so the buttons never need disabling.
export function stepDown(value: number, { min, step }: DurationRange): number {
  return value <= step ? min : Math.max(step, value - step);
}

export function stepUp(value: number, { max, step }: DurationRange): number {
  return value < step ? step : Math.min(max, value + step);
}

// Minutes as a plain decimal number: 1800 reads 30分, 90 reads 1.5分.
export function minutesLabel(seconds: number): string {
  return `${String(seconds / 60)}分`;
}
