import type { WebDriver } from "selenium-webdriver";

import { invokeInPage, type RunningApp, waitForFrame } from "./app";
import { waitFor } from "./processes";

// Steps on the timers of a running program, through its page.

/** Stores the settings document and loads the page again, so every store starts from it. */
export async function useSettings(app: RunningApp, settings: Record<string, unknown>): Promise<void> {
  const state = { theme: "light", notificationVolume: 0, taskTargetTime: 1800, pomodoroWorkTime: 1500, pomodoroBreakTime: 300, pomodoroLongBreakTime: 3600, ...settings };
  await app.driver.executeScript(`localStorage.setItem("settings", arguments[0]);`, JSON.stringify({ state, version: 0 }));
  await reload(app.driver);
}

export async function reload(driver: WebDriver): Promise<void> {
  await driver.navigate().refresh();
  await waitFor("the stores", async () => ((await driver.executeScript("return Boolean(window.__nuboStores)")) ? true : undefined));
  await waitForFrame(driver);
}

/** Runs a script with `stores` bound to the page's store instances and returns its value. */
export async function withStores<T>(app: RunningApp, body: string, ...args: unknown[]): Promise<T> {
  return app.driver.executeScript<T>(`const stores = window.__nuboStores; ${body}`, ...args);
}

export async function select<T = Record<string, unknown>>(app: RunningApp, query: string, values: unknown[] = []): Promise<T[]> {
  const answer = await invokeInPage(app.driver, "storage", "select", { db: "sqlite:nubo.db", query, values });
  if (!answer.ok) throw new Error(answer.error);
  return answer.value as T[];
}

export interface HistoryRow {
  status: string;
  elapsed_time: number;
  target_time: number;
  title_snapshot: string;
}

export async function historyRows(app: RunningApp): Promise<HistoryRow[]> {
  return select<HistoryRow>(app, "SELECT status, elapsed_time, target_time, title_snapshot FROM task_histories ORDER BY rowid");
}

export async function waitForHistory(app: RunningApp, count: number, timeoutMs = 20_000): Promise<HistoryRow[]> {
  return waitFor(`${String(count)} history rows`, async () => {
    const rows = await historyRows(app);
    return rows.length >= count ? rows : undefined;
  }, timeoutMs);
}
