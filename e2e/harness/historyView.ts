// The history view in the window: runs seeded straight into the database, and the view's state.
import { By } from "selenium-webdriver";

import type { HistoryStatus } from "../../foundation/records";
import type { RunningApp } from "./app";
import { invokeInPage } from "./hostCalls";
import { waitFor } from "./processes";

export interface SeededRun {
  id: string;
  status: HistoryStatus;
  elapsed: number;
  title: string;
  ancestors?: string[];
  taskId?: string | null;
  /** The stored end time, ISO-8601 in UTC. */
  endedAt: string;
}

/** Writes the runs in one statement, as a past the program never saw. */
export async function seedRuns(app: RunningApp, runs: readonly SeededRun[]): Promise<void> {
  const values = runs.flatMap((run) => [
    run.id,
    run.taskId ?? null,
    run.status,
    run.elapsed,
    run.elapsed,
    run.title,
    JSON.stringify(run.ancestors ?? []),
    run.endedAt,
    run.endedAt,
  ]);
  const rows = runs.map((_, index) => `(${Array.from({ length: 9 }, (__, column) => `$${String(index * 9 + column + 1)}`).join(", ")})`);
  const answer = await invokeInPage(app.driver, "storage", "execute", {
    db: "sqlite:nubo.db",
    query:
      "INSERT INTO task_histories (id, task_id, status, target_time, elapsed_time, title_snapshot, " +
      `ancestor_titles_snapshot, created_at, updated_at) VALUES ${rows.join(", ")}`,
    values,
  });
  if (!answer.ok) throw new Error(answer.error);
}

/** Waits until the view shows the span it was last asked for. */
export async function waitForReport(app: RunningApp): Promise<void> {
  await waitFor("the history view's report", async () => {
    const bodies = await app.driver.findElements(By.css('[data-testid="history-body"][data-ready="true"]'));
    return bodies.length > 0 ? true : undefined;
  });
}
