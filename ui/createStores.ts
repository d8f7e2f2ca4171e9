import { systemClock } from "../foundation/clock";
import type { PreferenceStorageSource } from "../foundation/preferenceStorage";
import { type ArchiveRecords, createExportStore, type ExportStore, type FileChooser } from "../reports/export/exportStore";
import { createReportStore, type ReportRecords, type ReportStore } from "../reports/reportStore";
import type { TaskChoices } from "../reports/taskChoices";
import type { SyncHost } from "../sync/syncHost";
import { createSyncStore, type SyncStore } from "../sync/syncStore";
import type { TaskRecords } from "../tasks/taskRecords";
import type { UndoRecords } from "../tasks/undo/undoRecords";
import { createTaskStore, type RunWriter, type TaskStore } from "../tasks/taskStore";
import { type AwayStore, createAwayStore } from "../timers/away/awayStore";
import { type AlertOptions, type Alerts, createAlerts, type SoundPlayer } from "../timers/alerts";
import { createHistoryStore, type HistoryRecords, type HistoryStore } from "../timers/historyStore";
import { createPomodoroStore, type PomodoroStore } from "../timers/pomodoroStore";
import { createTaskTimerStore, type TaskTimerStore } from "../timers/taskTimerStore";
import type { UpdaterHost } from "../update/updaterHost";
import { createUpdaterStore, type UpdaterStore } from "../update/updaterStore";
import { reportTasks } from "./reportTasks";
import type { BackupHost } from "./settings/BackupSection";
import { createSettingsDialogStore, type SettingsDialogStore } from "./settingsDialogStore";
import { createSettingsStore, type SettingsStore } from "./settingsStore";

/** What the stores are made over: the page's storage and the host's services. */
export interface StoreDependencies {
  /** Where the persisted stores keep their documents. */
  preferences: PreferenceStorageSource;
  taskRecords: TaskRecords;
  undoRecords: UndoRecords;
  historyRecords: HistoryRecords;
  /** The same runs for the history view: read by time span, corrected, and written back by undo. */
  reportRecords: ReportRecords & RunWriter;
  /** Every task and run at once, for a full export and an import. */
  archiveRecords: ArchiveRecords;
  files: FileChooser;
  backups: Pick<BackupHost, "list" | "restore"> & {
    /** Keeps the database as it is now as a backup of its own. */
    keepCurrent: () => Promise<void>;
  };
  updaterHost: UpdaterHost;
  syncHost: SyncHost;
  /** The one player of the alert sound, reused for every alert. */
  player: SoundPlayer;
  notifications: Pick<AlertOptions, "notify" | "permission" | "isPermissionGranted" | "requestPermission">;
}

/** The UI's stores, one of each, made by createStores. */
export interface Stores {
  settingsStore: SettingsStore;
  alerts: Alerts;
  historyStore: HistoryStore;
  taskStore: TaskStore;
  taskTimerStore: TaskTimerStore;
  pomodoroStore: PomodoroStore;
  awayStore: AwayStore;
  settingsDialogStore: SettingsDialogStore;
  updaterStore: UpdaterStore;
  reportStore: ReportStore;
  exportStore: ExportStore;
  syncStore: SyncStore;
  /** The backups for the settings dialog, reading tasks and runs again after a restore. */
  backupHost: BackupHost;
  /** The task list as the history view names and offers its tasks. */
  reportTasks: TaskChoices;
}

// Each persisted store has merged its document before the next one is made, and the settings
// come first: making them applies the stored theme before anything is drawn, the alerts read
// the volume at every play, and the timers read their first targets. The features meet only
// here, each handed the part of another that it asked for.
export function createStores(dependencies: StoreDependencies): Stores {
  const { preferences: storage } = dependencies;
  const settingsStore = createSettingsStore({ storage });
  const alerts = createAlerts({
    player: dependencies.player,
    volume: () => settingsStore.getState().notificationVolume,
    ...dependencies.notifications,
  });
  const historyStore = createHistoryStore({ repository: dependencies.historyRecords });
  const readTodayAgain = () => {
    void historyStore.fetchToday().catch((error: unknown) => {
      console.error("Failed to read today's history:", error);
    });
  };
  const readRunsAgain = () => {
    readTodayAgain();
    reportStore.reload();
  };
  // Corrections of runs are steps of the task list's undo history: undo writes the runs back,
  // and whatever shows runs reads them again.
  const taskStore = createTaskStore({
    repository: dependencies.taskRecords,
    undoRecords: dependencies.undoRecords,
    runWriter: {
      writeRuns: async (changes, side) => {
        await dependencies.reportRecords.writeRuns(changes, side);
        readRunsAgain();
      },
    },
    storage,
  });
  const taskTimerStore = createTaskTimerStore({
    settings: settingsStore,
    history: historyStore,
    tasks: {
      markDone: (taskId) => {
        taskStore.dispatch({ type: "setDone", payload: { taskId, done: true } });
      },
    },
    alerts,
    storage,
  });
  const pomodoroStore = createPomodoroStore({
    settings: settingsStore,
    history: historyStore,
    taskTimer: taskTimerStore,
    alerts,
    storage,
  });
  const awayStore = createAwayStore({ taskTimer: taskTimerStore, pomodoro: pomodoroStore, storage });
  const settingsDialogStore = createSettingsDialogStore();
  // The chime is readied once an alert may come: while a timer counts, or while the settings
  // and their test button are open. Until then the web view holds no sound pipeline for it.
  const soundMayPlay = () =>
    taskTimerStore.getState().isTimerRunning || pomodoroStore.getState().isTimerRunning || settingsDialogStore.getState().isOpen;
  const readySoundIfItMayPlay = () => {
    if (soundMayPlay()) alerts.prepareSound();
  };
  for (const store of [taskTimerStore, pomodoroStore, settingsDialogStore]) store.subscribe(readySoundIfItMayPlay);
  readySoundIfItMayPlay();
  const updaterStore = createUpdaterStore({ host: dependencies.updaterHost, storage });
  const reportStore = createReportStore({
    records: dependencies.reportRecords,
    clock: systemClock,
    history: { record: taskStore.recordRuns },
    // Today's squares follow a correction of today's runs.
    onCorrected: readTodayAgain,
  });
  const tasksForReports = reportTasks(() => taskStore.getState().taskList);
  // After the database was replaced under them, every view that shows tasks or runs reads again.
  const readEverythingAgain = () => {
    void taskStore.fetchAll().catch((error: unknown) => {
      console.error("Failed to read the tasks:", error);
    });
    readRunsAgain();
  };
  const exportStore = createExportStore({
    records: dependencies.archiveRecords,
    files: dependencies.files,
    clock: systemClock,
    beforeReplace: dependencies.backups.keepCurrent,
    onImported: readEverythingAgain,
  });
  // Other devices' changes are in the database already: the list merges the rows it shows, and
  // whatever shows runs reads them again.
  const syncStore = createSyncStore({
    host: dependencies.syncHost,
    onRowsChanged: ({ taskIds, runIds }) => {
      void taskStore.mergeStored(taskIds).catch((error: unknown) => {
        console.error("Failed to read the synced tasks:", error);
      });
      if (runIds.length > 0) readRunsAgain();
    },
  });
  return {
    settingsStore,
    alerts,
    historyStore,
    taskStore,
    taskTimerStore,
    pomodoroStore,
    awayStore,
    settingsDialogStore,
    updaterStore,
    reportStore,
    exportStore,
    syncStore,
    backupHost: {
      list: dependencies.backups.list,
      restore: dependencies.backups.restore,
      onRestored: readEverythingAgain,
    },
    reportTasks: tasksForReports,
  };
}
