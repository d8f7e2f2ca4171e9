// The timers' history as the program's database holds it.
import type { RunningApp } from "./app";
import { select } from "./hostCalls";
import { waitFor } from "./processes";

export interface HistoryRow {
  status: string;
  elapsed_time: number;
  target_time: number;
  title_snapshot: string;
}

export async function historyRows(app: RunningApp): Promise<HistoryRow[]> {
  return select<HistoryRow>(app.driver, "SELECT status, elapsed_time, target_time, title_snapshot FROM task_histories ORDER BY rowid");
}

export async function waitForHistory(app: RunningApp, count: number, timeoutMs = 20_000): Promise<HistoryRow[]> {
  return waitFor(`${String(count)} history rows`, async () => {
    const rows = await historyRows(app);
    return rows.length >= count ? rows : undefined;
  }, timeoutMs);
}
