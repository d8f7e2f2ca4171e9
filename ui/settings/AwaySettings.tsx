import type { SettingsState, SettingsStore } from "../settingsStore";
import { DURATION_RANGES } from "./durationStep";
import { DurationStepper } from "./DurationStepper";
import { Switch } from "./Switch";

// When the timers take the user for away from the desk: a locked screen, and (when turned on)
// a while without input, whose length shows only while it applies.
export function AwaySettings({ settings, state }: { settings: SettingsStore; state: SettingsState }) {
  return (
    <div className="flex flex-col gap-2">
      <Switch label="画面のロックで一時停止" on={state.pauseOnLock} onChange={settings.setPauseOnLock} />
      <Switch label="操作がない時に一時停止" on={state.pauseOnIdle} onChange={settings.setPauseOnIdle} />
      {state.pauseOnIdle && (
        <DurationStepper
          label="操作がない時間"
          value={state.idleTime}
          range={DURATION_RANGES.idleTime}
          onChange={settings.setIdleTime}
        />
      )}
    </div>
  );
}
