import type { StoredTask } from "../foundation/records";
// The task list's side of where its tasks are kept: the stored columns of a task and the reads
// and writes the list needs. The shell hands in the database's task repository, which fits.

/** The columns the task list ever changes after an insert, in the order they are written. */
export const SYNCED_COLUMNS = ["parent_id", "position", "title", "done_at", "today"] as const;
export type TaskChanges = Partial<Pick<StoredTask, (typeof SYNCED_COLUMNS)[number]>>;

export interface TaskRecords {
  getAll(): Promise<StoredTask[]>;
  /** The stored rows of these tasks; an id without a row is left out. */
  getByIds(ids: readonly string[]): Promise<StoredTask[]>;
  insert(task: StoredTask): Promise<void>;
  /** Writes the columns given for the task; the record's `updated_at` is refreshed where it is kept. */
  update(id: string, fields: TaskChanges): Promise<void>;
  delete(id: string): Promise<void>;
}
