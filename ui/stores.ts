import { taskRepository } from "../storage/taskRepository";
import { createTaskStore } from "../tasks/taskStore";
import { chimePlayer, createAlerts, hostNotifications } from "../timers/alerts";
import { bridgeUpdaterHost } from "../update/updaterHost";
import { createUpdaterStore } from "../update/updaterStore";
import { webPreferenceStorage } from "./preferenceStorage";
import { createSettingsDialogStore } from "./settingsDialogStore";
import { createSettingsStore } from "./settingsStore";

// The UI's single instances, created once in this order when the code loads. Each persisted
// store has merged its document before the next one is made: the timers read their first
// targets from the settings, and the theme is applied before anything is drawn.
export const settingsStore = createSettingsStore();
export const taskStore = createTaskStore({ repository: taskRepository });
export const settingsDialogStore = createSettingsDialogStore();
export const updaterStore = createUpdaterStore({ host: bridgeUpdaterHost, storage: webPreferenceStorage });

export const alerts = createAlerts({
  player: chimePlayer(),
  volume: () => settingsStore.getState().notificationVolume,
  ...hostNotifications(),
});
