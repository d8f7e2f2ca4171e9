import type { NewTaskHistory, RunCorrection, TaskHistory } from "../foundation/records";
import { randomUuid } from "../foundation/uuid";
import type { Database, Row } from "./database";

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
    // Compared as texts: stored timestamps all have one form, so their order is time order and
    // the index on created_at serves the range.
    const rows = await this._db.select(
      "SELECT * FROM task_histories WHERE created_at >= $1 AND created_at < $2 ORDER BY created_at, id",
      [from, to],
    );
    return rows as unknown as TaskHistory[];
  }

  /** Only the end time, status and elapsed time of the same runs. */
  async getTimingsBetween(
    from: string,
    to: string,
  ): Promise<Pick<TaskHistory, "created_at" | "status" | "elapsed_time">[]> {
    const rows = await this._db.select(
      "SELECT created_at, status, elapsed_time FROM task_histories WHERE created_at >= $1 AND created_at < $2 ORDER BY created_at",
      [from, to],
    );
    return rows as unknown as Pick<TaskHistory, "created_at" | "status" | "elapsed_time">[];
  }

  /** Changes a run's status and elapsed time in one statement. */
  async correct(id: string, correction: RunCorrection): Promise<void> {
    await this._db.execute(
      "UPDATE task_histories SET status = $2, elapsed_time = $3, " +
        "updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = $1",
      [id, correction.status, correction.elapsedTime],
    );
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
    const rows: Row[] = await this._db.select("SELECT * FROM task_histories WHERE id = $1", [id]);
    return rows[0] as TaskHistory | undefined;
  }
}
