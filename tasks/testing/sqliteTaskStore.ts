// A task store over the test stand-in of the storage service, with an in-memory preference storage.
import type { StoredTask } from "../../foundation/records";
import { memoryPreferences } from "../../foundation/testing/memoryPreferences";
import { Database, type Invoker } from "../../storage/database";
import { TaskRepository } from "../../storage/taskRepository";
import { UndoStepRepository } from "../../storage/undoStepRepository";
import { SqliteTestService } from "../../storage/testing/sqliteService";
import type { TaskList } from "../task";
import { createTaskStore } from "../taskStore";

export type WrittenTask = Omit<StoredTask, "updated_at">;

export interface StoreOverSqlite {
  service: SqliteTestService;
  preferences: ReturnType<typeof memoryPreferences>;
  store: ReturnType<typeof createTaskStore>;
  /** The table's rows, ordered by id, without updated_at (which the database sets itself). */
  tableRows: () => WrittenTask[];
}

export function storeOverSqlite(
  options: { wrap?: (invoke: Invoker) => Invoker; preferences?: Record<string, string> } = {},
): StoreOverSqlite {
  const service = new SqliteTestService();
  const preferences = memoryPreferences(options.preferences);
  const invoke = options.wrap ? options.wrap(service.invoke) : service.invoke;
  const database = new Database(invoke);
  const store = createTaskStore({
    repository: new TaskRepository(database),
    undoRecords: new UndoStepRepository(database),
    storage: () => preferences,
  });
  const tableRows = () =>
    (
      service.connection
        .prepare("SELECT id, parent_id, position, title, done_at, today, created_at FROM tasks ORDER BY id")
        .all() as (Omit<WrittenTask, "today"> & { today: number })[]
    ).map((row) => ({ ...row, today: row.today === 1 }));
  return { service, preferences, store, tableRows };
}

/** Replaces the sample tasks with the list's tasks. */
export function seed(service: SqliteTestService, list: TaskList): void {
  const insert = service.connection.prepare(
    "INSERT INTO tasks (id, parent_id, position, title, done_at, today, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
  );
  service.connection.prepare("DELETE FROM tasks").run();
  for (const t of list)
    insert.run(t.id, t.parent_id, t.position, t.title, t.done_at, t.today ? 1 : 0, t.created_at, t.updated_at);
}

/** The list's stored fields as the table should hold them, ordered by id. */
export function writtenFields(list: TaskList): WrittenTask[] {
  return [...list]
    .sort((a, b) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0))
    .map(({ id, parent_id, position, title, done_at, today, created_at }) => ({
      id,
      parent_id,
      position,
      title,
      done_at,
      today,
      created_at,
    }));
}
