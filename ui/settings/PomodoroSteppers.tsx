import type { SettingsState, SettingsStore } from "../settingsStore";
import { DURATION_RANGES, type DurationField } from "./durationStep";
import { DurationStepper } from "./DurationStepper";

type Setter = (settings: SettingsStore, seconds: number) => void;

const periods: readonly (readonly [DurationField, string, Setter])[] = [
  [
    "pomodoroWorkTime",
    "作業時間",
    (settings, seconds) => {
      settings.setPomodoroWorkTime(seconds);
    },
  ],
  [
    "pomodoroBreakTime",
    "休憩時間",
    (settings, seconds) => {
      settings.setPomodoroBreakTime(seconds);
    },
  ],
  [
    "pomodoroLongBreakTime",
    "長時間休憩",
    (settings, seconds) => {
      settings.setPomodoroLongBreakTime(seconds);
    },
  ],
];

// The lengths of the three pomodoro periods, each under its label.
export function PomodoroSteppers({ settings, state }: { settings: SettingsStore; state: SettingsState }) {
  return (
    <div className="flex flex-col gap-3">
      {periods.map(([field, label, set]) => (
        <div key={field}>
          <div className="mb-1.5 text-sm">{label}</div>
          <DurationStepper
            label={label}
            value={state[field]}
            range={DURATION_RANGES[field]}
            onChange={(seconds) => {
              set(settings, seconds);
            }}
          />
        </div>
      ))}
    </div>
  );
}
