import { SYNCED_COLUMNS, type StoredTask, type TaskChanges } from "../storage/taskRepository";
import type { Task, TaskList } from "./task";

/** The writes the sync needs from the task repository. */
export interface TaskWriter {
  insert(task: StoredTask): Promise<void>;
  update(ids: string, fields: TaskChanges): Promise<void>;
  delete(id: string): Promise<void>;
}

const FIRST_RETRY_DELAY_MS = 1_000;
const LONGEST_RETRY_DELAY_MS = 30_000;

type Statement = () => Promise<void>;

function changedColumns(stored: Task, task: Task): TaskChanges | undefined {
  let changes: TaskChanges | undefined;
  for (const column of SYNCED_COLUMNS) {
    if (stored[column] !== task[column]) changes = { ...changes, [column]: task[column] };
  }
  return changes;
}

/**
 * Writes task list changes to the database in the background.
 *
 * Each change is diffed against what the database is known to hold (the rows as loaded plus
 * every statement that succeeded since), not against the previous screen state: a statement
 * that fails is simply part of the next diff, so nothing is lost. Syncs run one after another
 * in the order they were asked for, so an older write never lands after a newer one. While
 * changes remain unwritten after a failure, the sync retries with a growing delay.
 */
export class TaskSync {
  private _stored = new Map<string, Task>();
  // The last list written in full: its records are exactly what the database holds, which lets
  // the diff pass over unchanged records by identity, without looking them up by id.
  private _written: TaskList = [];
  private _latest: TaskList = [];
  private _queue: Promise<void> = Promise.resolve();
  private _retryTimer: ReturnType<typeof setTimeout> | undefined;
  private _retryDelay = FIRST_RETRY_DELAY_MS;

  constructor(private readonly _writer: TaskWriter) {}

  /** Takes the list just read from the database as what it holds. */
  reset(list: TaskList): void {
    this._cancelRetry();
    this._latest = list;
    this._queue = this._queue.then(() => {
      this._stored = new Map(list.map((task) => [task.id, task]));
      this._written = list;
    });
  }

  /** Writes whatever of the list the database does not hold yet, after every earlier sync. */
  push(list: TaskList): void {
    this._cancelRetry();
    this._latest = list;
    this._enqueue(list);
  }

  /** Resolves when every sync asked for so far has run (a scheduled retry is not waited for). */
  settled(): Promise<void> {
    return this._queue;
  }

  private _enqueue(list: TaskList): void {
    this._queue = this._queue.then(() => this._write(list));
  }

  private async _write(list: TaskList): Promise<void> {
    try {
      for (const statement of this._statements(list)) await statement();
      this._written = list;
      if (list === this._latest) this._retryDelay = FIRST_RETRY_DELAY_MS;
    } catch (error) {
      // Part of the list may have been written: only the row-by-row record is exact now.
      this._written = [];
      console.error("Failed to sync task list to DB:", error);
      // A newer sync is already queued and covers what this one left; otherwise retry.
      if (list === this._latest) this._scheduleRetry();
    }
  }

  // Inserts in list order, then updates of the changed columns in list order, then deletes.
  private _statements(list: TaskList): Statement[] {
    const stored = this._stored;
    const written = this._written;
    const inserts: Statement[] = [];
    const updates: Statement[] = [];
    let storedSeen = 0;
    for (let i = 0; i < list.length; i++) {
      const task = list[i] as Task;
      if (written[i] === task) {
        storedSeen++;
        continue;
      }
      const old = stored.get(task.id);
      if (old === undefined) {
        inserts.push(this._insert(stored, task));
        continue;
      }
      storedSeen++;
      // Records are never changed in place, so the same record means the same columns.
      if (old === task) continue;
      const changes = changedColumns(old, task);
      if (changes === undefined) continue;
      updates.push(this._update(stored, task, changes));
    }
    const deletes: Statement[] = [];
    if (storedSeen < stored.size) {
      const present = new Set(list.map((task) => task.id));
      for (const id of stored.keys()) {
        if (present.has(id)) continue;
        deletes.push(async () => {
          await this._writer.delete(id);
          stored.delete(id);
        });
      }
    }
    return [...inserts, ...updates, ...deletes];
  }

  // Statements are made here rather than inside the loop over the list: a closure made in the
  // loop's body would give every task of the list its own scope object, which at a hundred
  // thousand tasks costs more than the rest of the diff.
  private _insert(stored: Map<string, Task>, task: Task): Statement {
    return async () => {
      await this._writer.insert(task);
      stored.set(task.id, task);
    };
  }

  private _update(stored: Map<string, Task>, task: Task, changes: TaskChanges): Statement {
    return async () => {
      await this._writer.update(task.id, changes);
      stored.set(task.id, task);
    };
  }

  private _scheduleRetry(): void {
    const delay = this._retryDelay;
    this._retryDelay = Math.min(delay * 2, LONGEST_RETRY_DELAY_MS);
    this._retryTimer = setTimeout(() => {
      this._retryTimer = undefined;
      this._enqueue(this._latest);
    }, delay);
  }

  private _cancelRetry(): void {
    if (this._retryTimer === undefined) return;
    clearTimeout(this._retryTimer);
    this._retryTimer = undefined;
  }
}
