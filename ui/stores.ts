import { taskHistoryRepository } from "../storage/taskHistoryRepository";
import { taskRepository } from "../storage/taskRepository";
import { createTaskStore } from "../tasks/taskStore";
import { chimePlayer, createAlerts, hostNotifications } from "../timers/alerts";
import { createHistoryStore } from "../timers/historyStore";
import { createPomodoroStore } from "../timers/pomodoroStore";
import { createTaskTimerStore } from "../timers/taskTimerStore";
import { bridgeUpdaterHost } from "../update/updaterHost";
import { createUpdaterStore } from "../update/updaterStore";
import { webPreferenceStorage } from "../foundation/preferenceStorage";
import { createSettingsDialogStore } from "./settingsDialogStore";
import { createSettingsStore } from "./settingsStore";

// The UI's single instances, created once in this order when the code loads. Each persisted
// store has merged its document before the next one is made: the timers read their first
// targets from the settings, and the theme is applied before anything is drawn. The one player
// of the alert sound is made at load too; it reads the volume at every play.
export const alerts = createAlerts({
  player: chimePlayer(),
  volume: () => settingsStore.getState().notificationVolume,
  ...hostNotifications(),
});
export const historyStore = createHistoryStore({
  repository: taskHistoryRepository,
});
export const settingsStore = createSettingsStore();
export const taskStore = createTaskStore({ repository: taskRepository });
export const taskTimerStore = createTaskTimerStore({
  settings: settingsStore,
  history: historyStore,
  tasks: taskStore,
  alerts,
});
export const pomodoroStore = createPomodoroStore({
  settings: settingsStore,
  history: historyStore,
  taskTimer: taskTimerStore,
  alerts,
});
export const settingsDialogStore = createSettingsDialogStore();
export const updaterStore = createUpdaterStore({
  host: bridgeUpdaterHost,
  storage: webPreferenceStorage,
});
