import type { DayTotalsRow, NewTaskHistory, RunChange, RunCorrection, TaskHistory } from "../foundation/records";
import { randomUuid } from "../foundation/uuid";
import type { Database, Row } from "./database";

// Compared as texts: stored timestamps all have one form, so their order is time order and the
// index on created_at serves the range.
export const RUNS_BETWEEN_SQL =
  "SELECT * FROM task_histories WHERE created_at >= $1 AND created_at < $2 ORDER BY created_at, id";

// Per day of the JSON list $1 of {day, from, to}: one range scan of the created_at index each.
export const DAY_TOTALS_SQL =
  "SELECT d.value ->> 'day' AS day, " +
  "total(CASE WHEN h.status <> 'pomodoro_break' THEN h.elapsed_time END) AS focused, " +
  "count(CASE WHEN h.status = 'pomodoro_work' THEN 1 END) AS pomodoroWork, " +
  "count(CASE WHEN h.status = 'done' THEN 1 END) AS done " +
  "FROM json_each($1) AS d JOIN task_histories AS h " +
  "ON h.created_at >= d.value ->> 'from' AND h.created_at < d.value ->> 'to' " +
  "GROUP BY d.key ORDER BY d.key";

export class TaskHistoryRepository {
  constructor(private readonly _db: Database) {}

  /** The runs created on today's local date, in insertion order. */
  async getToday(): Promise<TaskHistory[]> {
    // The time words are double-quoted on purpose: SQLite reads them as string literals since
    // no column bears those names.
    const rows = await this._db.select(
      'SELECT * FROM task_histories WHERE date(created_at, "localtime") = date("now", "localtime")',
    );
    return rows as unknown as TaskHistory[];
  }

  /** The runs that ended from `from` up to, not including, `to` (stored timestamps), oldest first. */
  async getBetween(from: string, to: string): Promise<TaskHistory[]> {
    const rows = await this._db.select(RUNS_BETWEEN_SQL, [from, to]);
    return rows as unknown as TaskHistory[];
  }

  /**
   * Per day of the list, the focused seconds (all but breaks), pomodoro work periods and runs
   * ended done of the runs between its bounds; days without runs are left out.
   */
  async getDayTotals(days: readonly { day: string; from: string; to: string }[]): Promise<DayTotalsRow[]> {
    const rows = await this._db.select(
      DAY_TOTALS_SQL,
      [JSON.stringify(days)],
    );
    return rows as unknown as DayTotalsRow[];
  }

  /** One run as stored, or undefined when there is none of that id. */
  async get(id: string): Promise<TaskHistory | undefined> {
    const rows: Row[] = await this._db.select("SELECT * FROM task_histories WHERE id = $1", [id]);
    return rows[0] as TaskHistory | undefined;
  }

  /** Changes a run's status and elapsed time in one statement; answers the run as it is now stored. */
  async correct(id: string, correction: RunCorrection): Promise<TaskHistory | undefined> {
    await this._db.execute(
      "UPDATE task_histories SET status = $2, elapsed_time = $3, " +
        "updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = $1",
      [id, correction.status, correction.elapsedTime],
    );
    return this.get(id);
  }

  async remove(id: string): Promise<void> {
    await this._db.execute("DELETE FROM task_histories WHERE id = $1", [id]);
  }

  /** Stores a run under a new id and returns it as stored, with the database's timestamps. */
  async insert(input: NewTaskHistory): Promise<TaskHistory | undefined> {
    const id = randomUuid();
    await this._db.execute(
      "INSERT INTO task_histories " +
        "(id, task_id, status, elapsed_time, target_time, title_snapshot, ancestor_titles_snapshot, created_at) " +
        "VALUES ($1, $2, $3, $4, $5, $6, $7, COALESCE($8, strftime('%Y-%m-%dT%H:%M:%fZ', 'now')))",
      [
        id,
        input.taskId ?? null,
        input.status,
        input.elapsedTime,
        input.targetTime,
        input.titleSnapshot ?? "",
        JSON.stringify(input.ancestorTitlesSnapshot ?? []),
        input.endedAt ?? null,
      ],
    );
    return this.get(id);
  }

  /** Writes each run back as `side` of its change has it: whole, or removed where it did not exist. */
  async writeRuns(changes: readonly RunChange[], side: "before" | "after"): Promise<void> {
    for (const change of changes) {
      const run = change[side];
      if (run === null) {
        await this._db.execute("DELETE FROM task_histories WHERE id = $1", [change.id]);
        continue;
      }
      await this._db.execute(
        "INSERT OR REPLACE INTO task_histories " +
          "(id, task_id, status, target_time, elapsed_time, title_snapshot, ancestor_titles_snapshot, created_at, updated_at) " +
          "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)",
        [
          run.id,
          run.task_id,
          run.status,
          run.target_time,
          run.elapsed_time,
          run.title_snapshot,
          run.ancestor_titles_snapshot,
          run.created_at,
          run.updated_at,
        ],
      );
    }
  }
}
