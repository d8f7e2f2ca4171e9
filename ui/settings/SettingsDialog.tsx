import { useRef, useSyncExternalStore } from "react";

import { CrossGlyph } from "../../foundation/glyphs";
import { SyncSection } from "../../sync/view/SyncSection";
import type { SyncStore } from "../../sync/syncStore";
import { ReleaseNotes } from "../../update/ReleaseNotes";
import type { SettingsDialogStore } from "../settingsDialogStore";
import type { SettingsStore } from "../settingsStore";
import { type Autostart, AutostartSwitch } from "./AutostartSwitch";
import { AwaySettings } from "./AwaySettings";
import { type BackupHost, BackupSection } from "./BackupSection";
import { DialogSection } from "./DialogSection";
import { DURATION_RANGES } from "./durationStep";
import { DurationStepper } from "./DurationStepper";
import { PomodoroSteppers } from "./PomodoroSteppers";
import { ThemeButtons } from "./ThemeButtons";
import { VolumeControl } from "./VolumeControl";

// The settings, over the dimmed window. Every change is saved at once; there is nothing to
// confirm. A click on the dimmed area closes it, no key does. Closed, it is not drawn at all,
// so it reopens at its top.
export function SettingsDialog({
  dialog,
  settings,
  playSound,
  autostart,
  backups,
  sync,
}: {
  dialog: SettingsDialogStore;
  settings: SettingsStore;
  playSound: () => void;
  autostart: Autostart;
  backups: BackupHost;
  sync: SyncStore;
}) {
  const { isOpen } = useSyncExternalStore(dialog.subscribe, dialog.getState);
  const state = useSyncExternalStore(settings.subscribe, settings.getState);
  // Only a click that also began on the dimmed area closes: a text selection dragged out of the
  // panel ends its click on the overlay too.
  const pressedOnOverlay = useRef(false);
  if (!isOpen) return null;
  return (
    <div
      data-testid="settings-overlay"
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/50"
      onPointerDown={(event) => {
        pressedOnOverlay.current = event.target === event.currentTarget;
      }}
      onClick={(event) => {
        if (event.target === event.currentTarget && pressedOnOverlay.current)
          dialog.close();
      }}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby="settings-title"
        className="max-h-[85vh] w-96 overflow-y-auto rounded-2xl bg-gray-200 p-6 shadow-2xl transition-colors dark:bg-surface-dark"
      >
        <div className="mb-6 flex items-center justify-between">
          <h2 id="settings-title" className="text-lg font-bold">
            設定
          </h2>
          <button
            type="button"
            aria-label="閉じる"
            className="cursor-pointer rounded p-1 transition-colors hover:bg-gray-300 dark:hover:bg-gray-700"
            onClick={dialog.close}
          >
            <CrossGlyph size={20} />
          </button>
        </div>
        <div className="flex flex-col gap-6">
          <DialogSection dialog={dialog} heading="テーマ">
            <ThemeButtons theme={state.theme} onChoose={settings.setTheme} />
          </DialogSection>
          <DialogSection dialog={dialog} heading="通知音量">
            <VolumeControl
              volume={state.notificationVolume}
              onChange={settings.setNotificationVolume}
              onTest={playSound}
            />
          </DialogSection>
          <DialogSection dialog={dialog} heading="タスクタイマー">
            <DurationStepper
              label="タスクタイマー"
              value={state.taskTargetTime}
              range={DURATION_RANGES.taskTargetTime}
              onChange={settings.setTaskTargetTime}
            />
          </DialogSection>
          <DialogSection dialog={dialog} heading="ポモドーロタイマー">
            <PomodoroSteppers settings={settings} state={state} />
          </DialogSection>
          <DialogSection dialog={dialog} heading="離席">
            <AwaySettings settings={settings} state={state} />
          </DialogSection>
          <DialogSection dialog={dialog} heading="起動">
            <AutostartSwitch autostart={autostart} />
          </DialogSection>
          <DialogSection dialog={dialog} heading="同期" targetName="sync">
            <SyncSection sync={sync} />
          </DialogSection>
          <DialogSection dialog={dialog} heading="バックアップ">
            <BackupSection backups={backups} />
          </DialogSection>
          <DialogSection dialog={dialog} targetName="releaseNote">
            <ReleaseNotes />
          </DialogSection>
        </div>
      </div>
    </div>
  );
}
