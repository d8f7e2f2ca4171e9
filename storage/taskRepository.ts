import type { StoredTask } from "../foundation/records";
import type { Database, Row, SqlValue } from "./database";

/** The columns an update may set: all but the id and the two timestamps. */
type TaskChanges = Partial<Omit<StoredTask, "id" | "created_at" | "updated_at">>;

const UPDATABLE = new Set<string>(["parent_id", "position", "title", "done_at", "today"]);

function storedTask(row: Row): StoredTask {
  return {
    id: row.id as string,
    parent_id: row.parent_id as string | null,
    position: row.position as string,
    title: row.title as string,
    done_at: row.done_at as string | null,
    today: row.today === 1,
    created_at: row.created_at as string,
    updated_at: row.updated_at as string,
  };
}

const todayFlag = (today: boolean) => (today ? 1 : 0);

export class TaskRepository {
  constructor(private readonly _db: Database) {}

  async getAll(): Promise<StoredTask[]> {
    const rows = await this._db.select("SELECT * FROM tasks");
    return rows.map(storedTask);
  }

  async getByIds(ids: readonly string[]): Promise<StoredTask[]> {
    // One JSON list as the parameter: any number of ids in one statement.
    const rows = await this._db.select("SELECT * FROM tasks WHERE id IN (SELECT value FROM json_each($1))", [JSON.stringify(ids)]);
    return rows.map(storedTask);
  }

  async insert(task: StoredTask): Promise<void> {
    await this._db.execute(
      "INSERT INTO tasks (id, parent_id, position, title, done_at, today, created_at, updated_at) " +
        "VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
      [
        task.id,
        task.parent_id,
        task.position,
        task.title,
        task.done_at,
        todayFlag(task.today),
        task.created_at,
        task.updated_at,
      ],
    );
  }

  async delete(id: string): Promise<void> {
    await this._db.execute("DELETE FROM tasks WHERE id = $1", [id]);
  }

  /** One UPDATE of the given columns for one or several tasks; `updated_at` is refreshed by the database. */
  async update(ids: string | readonly string[] | undefined, fields: TaskChanges): Promise<void> {
    if (ids === undefined || (Array.isArray(ids) && ids.length === 0)) return;
    const idList: readonly string[] = typeof ids === "string" ? [ids] : ids;
    const assignments: string[] = [];
    const values: SqlValue[] = [];
    // Column names come from the fixed list only; nothing else is ever spliced into the text.
    for (const [column, value] of Object.entries(fields)) {
      if (!UPDATABLE.has(column)) continue;
      values.push(column === "today" ? todayFlag(value as boolean) : (value as SqlValue));
      assignments.push(`${column} = $${values.length}`);
    }
    if (assignments.length === 0) {
      console.warn("No fields to update for task with id", idList);
      return;
    }
    const placeholders = idList.map((_, k) => `$${values.length + k + 1}`).join(", ");
    await this._db.execute(
      `UPDATE tasks SET ${assignments.join(", ")}, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') ` +
        `WHERE id IN (${placeholders})`,
      [...values, ...idList],
    );
  }
}
