import { randomUuid } from "../foundation/uuid";
import type { Database, Row } from "./database";

/** "done" or "not_done" for the task timer, "pomodoro_work" or "pomodoro_break" for the pomodoro. */
export type HistoryStatus = "done" | "not_done" | "pomodoro_work" | "pomodoro_break";

/** One ended timer run, a `task_histories` row as stored. */
export interface TaskHistory {
  id: string;
  task_id: string | null;
  status: HistoryStatus;
  target_time: number;
  elapsed_time: number;
  title_snapshot: string;
  ancestor_titles_snapshot: string;
  created_at: string;
  updated_at: string;
}

export interface NewTaskHistory {
  taskId?: string;
  status: HistoryStatus;
  elapsedTime: number;
  targetTime: number;
  titleSnapshot?: string;
  ancestorTitlesSnapshot?: string[];
}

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
