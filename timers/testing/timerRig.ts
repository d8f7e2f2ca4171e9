import { vi } from "vitest";

import type { NewTaskHistory } from "../../storage/taskHistoryRepository";
import type { TaskAction } from "../../tasks/actions/applyAction";
import type { PreferenceStorage } from "../../foundation/preferenceStorage";
import { createSettingsStore, type SettingsState } from "../../ui/settingsStore";
import { createPomodoroStore } from "../pomodoroStore";
import { createTaskTimerStore } from "../taskTimerStore";

// One application's worth of timers over a preference storage that outlives it, so a test can
// close the application (its timers stop) and open it again on the same documents. The wall
// clock and the timers are Vitest's fake ones: advancing moves both, setSystemTime moves only
// the wall clock, as a suspended machine sees it on resume.
export function memoryStorage(): PreferenceStorage & { items: Map<string, string> } {
  const items = new Map<string, string>();
  return {
    items,
    getItem: (key) => items.get(key) ?? null,
    setItem: (key, value) => void items.set(key, value),
    removeItem: (key) => void items.delete(key),
  };
}

export function openTimers(storage: PreferenceStorage, settings: Partial<SettingsState> = {}) {
  if (Object.keys(settings).length > 0) storage.setItem("settings", JSON.stringify({ state: settings, version: 0 }));
  const settingsStore = createSettingsStore({ storage: () => storage });
  const records: NewTaskHistory[] = [];
  const alerts: [string, string][] = [];
  const actions: TaskAction[] = [];
  const history = {
    add: (run: NewTaskHistory) => {
      records.push(run);
      return Promise.resolve();
    },
  };
  const showAlert = (title: string, body: string) => void alerts.push([title, body]);
  const taskTimer = createTaskTimerStore({
    settings: settingsStore,
    history,
    tasks: { dispatch: (action: TaskAction) => void actions.push(action) },
    alerts: { showAlert },
    storage: () => storage,
  });
  const pomodoro = createPomodoroStore({
    settings: settingsStore,
    history,
    taskTimer,
    alerts: { showAlert },
    storage: () => storage,
  });
  return {
    settings: settingsStore,
    taskTimer,
    pomodoro,
    records,
    alerts,
    actions,
    close() {
      taskTimer._stopTimer();
      pomodoro._stopTimer();
    },
  };
}

export const seconds = (value: number) => vi.advanceTimersByTime(value * 1000);

/** Moves the wall clock only: the timers stand still, as during a suspend or a clock change. */
export function jumpWallClock(value: number): void {
  vi.setSystemTime(Date.now() + value * 1000);
}
