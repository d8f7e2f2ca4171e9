import type { NewTaskHistory, TaskHistory } from "../foundation/records";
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

  /** Stores a run under a new id and returns it as stored, with the database's timestamps. */
  async insert(input: NewTaskHistory): Promise<TaskHistory | undefined> {
    const id = randomUuid();
    await this._db.execute(
      "INSERT INTO task_histories " +
        "(id, task_id, status, elapsed_time, target_time, title_snapshot, ancestor_titles_snapshot) " +
        "VALUES ($1, $2, $3, $4, $5, $6, $7)",
      [
        id,
        input.taskId ?? null,
        input.status,
        input.elapsedTime,
        input.targetTime,
        input.titleSnapshot ?? "",
        JSON.stringify(input.ancestorTitlesSnapshot ?? []),
      ],
    );
    const rows: Row[] = await this._db.select("SELECT * FROM task_histories WHERE id = $1", [id]);
    return rows[0] as TaskHistory | undefined;
  }
}
