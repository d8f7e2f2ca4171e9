import type { StoredRows, TaskHistory, TaskRow } from "../foundation/records";
import type { Database } from "./database";

const TASK_COLUMNS = ["id", "parent_id", "position", "title", "done_at", "today", "created_at", "updated_at"];
const RUN_COLUMNS = [
  "id",
  "task_id",
  "status",
  "target_time",
  "elapsed_time",
  "title_snapshot",
  "ancestor_titles_snapshot",
  "created_at",
  "updated_at",
];

// Each column read out of one JSON object of the list bound as a single value; the names are
// this file's constants, never taken from the document.
function insertFromJson(table: string, columns: readonly string[], parameter: string): string {
  return (
    `INSERT INTO ${table} (${columns.join(", ")}) ` +
    `SELECT ${columns.map((column) => `value ->> '${column}'`).join(", ")} FROM json_each(${parameter})`
  );
}

/** The whole database at once: read for a full export, replaced by an import. */
export class ArchiveRepository {
  constructor(private readonly _db: Database) {}

  async readAll(): Promise<StoredRows> {
    const tasks = await this._db.select(`SELECT ${TASK_COLUMNS.join(", ")} FROM tasks ORDER BY created_at, id`);
    const runs = await this._db.select(`SELECT ${RUN_COLUMNS.join(", ")} FROM task_histories ORDER BY created_at, id`);
    return { tasks: tasks as unknown as TaskRow[], task_histories: runs as unknown as TaskHistory[] };
  }

  /**
   * Puts the rows in place of every task and run, all or nothing: one text, one transaction.
   * The undo history goes with the rows it described: its steps would write rows of the
   * replaced list into the imported one. The replaced database is kept as a backup instead.
   */
  async replaceAll(rows: StoredRows): Promise<void> {
    await this._db.execute(
      [
        "BEGIN IMMEDIATE",
        "DELETE FROM undo_steps",
        "DELETE FROM task_histories",
        "DELETE FROM tasks",
        insertFromJson("tasks", TASK_COLUMNS, "$1"),
        insertFromJson("task_histories", RUN_COLUMNS, "$2"),
        "COMMIT",
      ].join(";\n"),
      [JSON.stringify(rows.tasks), JSON.stringify(rows.task_histories)],
    );
  }
}
