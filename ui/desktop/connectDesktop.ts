import type { PresenceWatch } from "../../host/desktop/presence";
import type { StatusIconView } from "../../host/desktop/statusIcon";
import type { AwayStore } from "../../timers/away/awayStore";
import type { PomodoroStore } from "../../timers/pomodoroStore";
import type { TaskTimerStore } from "../../timers/taskTimerStore";
import type { SettingsState, SettingsStore } from "../settingsStore";
import type { DesktopHost } from "./desktopHost";
import { statusIconView } from "./statusIconView";

export interface DesktopStores {
  settingsStore: Pick<SettingsStore, "getState" | "subscribe">;
  taskTimerStore: TaskTimerStore;
  pomodoroStore: PomodoroStore;
  awayStore: AwayStore;
}

function presenceWatch(settings: SettingsState): PresenceWatch {
  return { lock: settings.pauseOnLock, idleSeconds: settings.pauseOnIdle ? settings.idleTime : null };
}

// The timers meet the desktop here: the host's reports of absence go to the away store, with
// what to watch for taken from the settings; the status icon follows the timers and its menu
// drives them.
export function connectDesktop(stores: DesktopStores, host: DesktopHost, now: () => number = Date.now): void {
  const { settingsStore, taskTimerStore, pomodoroStore, awayStore } = stores;

  // Reports that arrive after a watch was asked for are newer than its answer, which the host
  // gave before them; the answer then says nothing the reports have not.
  let reports = 0;
  host.onAway((since) => {
    reports += 1;
    awayStore.away(since);
  });
  host.onBack((at) => {
    reports += 1;
    awayStore.back(at);
  });
  let watched = "";
  const watch = () => {
    const next = presenceWatch(settingsStore.getState());
    if (JSON.stringify(next) === watched) return;
    watched = JSON.stringify(next);
    // The answer also settles an absence stored at the last close, or one a watch no longer covers.
    const reportsBefore = reports;
    host
      .watchPresence(next)
      .then((current) => {
        if (reports !== reportsBefore) return;
        if (current.away && current.since !== null) awayStore.away(current.since);
        else awayStore.back(now());
      })
      .catch((error: unknown) => {
        console.error("Watching for absence failed:", error);
      });
  };
  settingsStore.subscribe(watch);
  watch();

  let shown = "";
  const show = () => {
    const view: StatusIconView = statusIconView(taskTimerStore.getState(), pomodoroStore.getState());
    // Each tick publishes the elapsed time twice a second; the icon hears only of what it shows.
    const text = JSON.stringify(view);
    if (text === shown) return;
    shown = text;
    host.showStatusIcon(view).catch((error: unknown) => {
      console.error("Updating the status icon failed:", error);
    });
  };
  taskTimerStore.subscribe(show);
  pomodoroStore.subscribe(show);
  show();

  host.onStatusIconItem((id) => {
    if (id === "taskRun") {
      if (taskTimerStore.getState().isTimerRunning) taskTimerStore.pause();
      else taskTimerStore.restart();
    } else if (id === "pomodoro") {
      if (pomodoroStore.getState().isTimerRunning) pomodoroStore.pause();
      else pomodoroStore.start();
    }
  });
}
