import { HistoryView } from "../reports/HistoryView";
import { KeyGuide } from "../tasks/guide/KeyGuide";
import { TaskListPanel } from "../tasks/view/TaskListPanel";
import { undoKey } from "../tasks/view/undoKeys";
import { CurrentTaskPanel } from "../timers/CurrentTaskPanel";
import { PomodoroPanel } from "../timers/PomodoroPanel";
import { SyncIndicator } from "../sync/view/SyncIndicator";
import { RunSquares, TodayHistory } from "../timers/TodayHistory";
import { UpdateNotice } from "../update/UpdateNotice";
import type { Stores } from "./createStores";
import { ComeBackCard } from "./ComeBackCard";
import { NoticeCorner } from "./NoticeCorner";
import { OpenHistoryButton } from "./OpenHistoryButton";
import { Panel } from "./Panel";
import type { Autostart } from "./settings/AutostartSwitch";
import { SettingsButton } from "./settings/SettingsButton";
import { SettingsDialog } from "./settings/SettingsDialog";

// The main view: a left column (current task, rule, task list) beside a right column 256 px
// wide (pomodoro, today's history, settings). Panels of each feature take their places here.
export function App({ stores, autostart }: { stores: Stores; autostart: Autostart }) {
  const {
    alerts,
    awayStore,
    historyStore,
    pomodoroStore,
    reportStore,
    exportStore,
    backupHost,
    reportTasks,
    settingsDialogStore,
    settingsStore,
    taskStore,
    taskTimerStore,
    updaterStore,
    syncStore,
  } = stores;
  return (
    <main className="flex h-screen overflow-hidden bg-gray-200 transition-colors dark:bg-surface-dark">
      <div className="flex min-w-0 flex-1 flex-col">
        <Panel>
          <CurrentTaskPanel timer={taskTimerStore} />
        </Panel>
        <hr className="mx-4 h-0.5 shrink-0 border-0 bg-gray-300 transition-colors dark:bg-gray-700" />
        <Panel className="flex min-h-0 flex-1 flex-col">
          <TaskListPanel store={taskStore} timer={taskTimerStore} />
        </Panel>
      </div>
      <div className="flex w-64 shrink-0 flex-col items-center border-l-4 border-gray-50 transition-colors dark:border-gray-900">
        <Panel>
          <PomodoroPanel pomodoro={pomodoroStore} />
        </Panel>
        <Panel className="border-t-4 border-gray-50 dark:border-gray-900">
          <TodayHistory history={historyStore}>
            <OpenHistoryButton onOpen={reportStore.open} />
          </TodayHistory>
        </Panel>
        <Panel className="relative border-t-4 border-gray-50 dark:border-gray-900">
          <SettingsButton dialog={settingsDialogStore} />
          <SyncIndicator
            sync={syncStore}
            openSection={() => {
              settingsDialogStore.open("sync");
            }}
          />
        </Panel>
      </div>
      {/* above the columns: the history view, the settings dialog, the keyboard guide, the come-back question, then the update notice */}
      <HistoryView
        reports={reportStore}
        exporter={exportStore}
        tasks={reportTasks}
        DaySquares={RunSquares}
        walkUndo={(press) => {
          const walk = undoKey(press);
          if (walk === "undo") taskStore.undo();
          if (walk === "redo") taskStore.redo();
          return walk !== undefined;
        }}
      />
      <SettingsDialog
        dialog={settingsDialogStore}
        settings={settingsStore}
        playSound={alerts.playNotificationSound}
        autostart={autostart}
        backups={backupHost}
        sync={syncStore}
      />
      <KeyGuide />
      <NoticeCorner>
        <ComeBackCard away={awayStore} />
        <UpdateNotice
          updater={updaterStore}
          showReleaseNotes={() => {
            settingsDialogStore.open("releaseNote");
          }}
        />
      </NoticeCorner>
    </main>
  );
}
