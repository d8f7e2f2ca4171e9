import "./index.css";

import { webPreferenceStorage } from "../foundation/preferenceStorage";
import { isAutostartEnabled, setAutostart } from "../host/desktop/autostart";
import { onAway, onBack, watchPresence } from "../host/desktop/presence";
import { onStatusIconItem, showStatusIcon } from "../host/desktop/statusIcon";
import { chooseFolder, openText, saveRunsCsvAs, saveTextAs } from "../host/files";
import { appVersion, destroyWindow, onCloseRequested } from "../host/window";
import { ArchiveRepository } from "../storage/archiveRepository";
import { keepCurrentDatabase, listBackups, restoreBackup } from "../storage/backups";
import { Database } from "../storage/database";
import { TaskHistoryRepository } from "../storage/taskHistoryRepository";
import { TaskRepository } from "../storage/taskRepository";
import { UndoStepRepository } from "../storage/undoStepRepository";
import { bridgeSyncHost } from "../sync/syncHost";
import { chimePlayer, hostNotifications } from "../timers/alerts";
import { checkForUpdate } from "../update/updaterHost";
import { startUi } from "./startUi";

// The page's entry: the UI over the web view's storage and the host's services.
const root = document.getElementById("root");
if (root) {
  const database = new Database();
  const histories = new TaskHistoryRepository(database);
  startUi(root, {
    preferences: webPreferenceStorage,
    taskRecords: new TaskRepository(database),
    undoRecords: new UndoStepRepository(database),
    historyRecords: histories,
    reportRecords: histories,
    archiveRecords: new ArchiveRepository(database),
    files: { saveTextAs, saveRunsCsvAs, openText },
    backups: { list: listBackups, restore: restoreBackup, keepCurrent: keepCurrentDatabase },
    updaterHost: { appVersion, onCloseRequested, destroyWindow, check: checkForUpdate },
    syncHost: bridgeSyncHost(chooseFolder),
    player: chimePlayer(),
    notifications: hostNotifications(),
    desktop: {
      autostart: { isEnabled: isAutostartEnabled, set: setAutostart },
      watchPresence, onAway, onBack, showStatusIcon, onStatusIconItem,
    },
  });
}
