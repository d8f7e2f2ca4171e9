// Preference documents the page keeps in its localStorage.
import type { RunningApp } from "./app";
import { inPage, reload } from "./page";

/** Stores the settings document and loads the page again, so every store starts from it. */
export async function useSettings(app: RunningApp, settings: Record<string, unknown>): Promise<void> {
  const state = { theme: "light", notificationVolume: 0, taskTargetTime: 1800, pomodoroWorkTime: 1500, pomodoroBreakTime: 300, pomodoroLongBreakTime: 3600, ...settings };
  await inPage(app.driver, (_, text: string) => { localStorage.setItem("settings", text); }, JSON.stringify({ state, version: 0 }));
  await reload(app.driver);
}
