import { type ChangedWindow, changedWindow } from "./changedWindow";
import type { Task, TaskList } from "./task";
import { SYNCED_COLUMNS, type TaskChanges, type TaskRecords } from "./taskRecords";
import { classifyWriteFailure } from "./writeFailure";

/** The writes the sync needs from where the tasks are kept. */
type TaskWriter = Pick<TaskRecords, "insert" | "update" | "delete">;

const FIRST_RETRY_DELAY_MS = 1_000;
const LONGEST_RETRY_DELAY_MS = 30_000;

interface Statement {
  kind: "insert" | "update" | "delete";
  taskId: string;
  /** The record an insert or update writes. */
  task?: Task;
  /** The columns an update writes. */
  fields?: TaskChanges;
  send: () => Promise<void>;
  /** Records what the database now holds. */
  written: () => void;
}

// A deletion the database refused for good.
const DELETION = Symbol("deletion");

/** A write that must land after the rows of the list it came with: a step of the undo history. */
export type FollowingWrite = () => Promise<void>;

function syncedColumns(task: Task): TaskChanges {
  const columns: TaskChanges = {};
  for (const column of SYNCED_COLUMNS) Object.assign(columns, { [column]: task[column] });
  return columns;
}

function changedColumns(stored: Task, task: Task): TaskChanges | undefined {
  let changes: TaskChanges | undefined;
  for (const column of SYNCED_COLUMNS) {
    if (stored[column] !== task[column]) changes = { ...changes, [column]: task[column] };
  }
  return changes;
}

/** The tasks of the old list's stretch that the new list's stretch no longer holds. */
function goneTasks(before: TaskList, after: TaskList, { start, oldEnd, newEnd }: ChangedWindow): string[] {
  const kept = new Set<string>();
  for (let i = start; i < newEnd; i++) kept.add((after[i] as Task).id);
  const gone: string[] = [];
  for (let i = start; i < oldEnd; i++) if (!kept.has((before[i] as Task).id)) gone.push((before[i] as Task).id);
  return gone;
}

/**
 * Writes task list changes to the database in the background.
 *
 * Each change is diffed against what the database is known to hold (the rows as loaded plus
 * every statement that succeeded since), not against the previous screen state: a statement
 * that fails is simply part of the next diff, so nothing is lost. Syncs run one after another
 * in the order they were asked for, so an older write never lands after a newer one.
 *
 * A failure that may pass (a busy or locked database, say) stops the sync, which retries with
 * a growing delay while changes remain unwritten. One statement cannot hold back the others
 * for good, though: an INSERT whose row is already there (its answer was lost) counts as
 * written and brings the row's columns up to date, and any other statement the database
 * refuses for good is logged and set aside while the rest of the sync goes on. A set-aside
 * change is not sent again as it is; the screen keeps it, and screen and table agree again
 * when the user next edits that task (its diff against the table then carries every column
 * that still differs) or, failing that, when a restart reloads the table.
 *
 * A list may come with following writes (the undo history's record of the change). They are
 * sent in order once the rows of that list, or of a newer one, are all written, so whatever
 * they say about the rows is already true in the table; they retry like the rows do.
 */
export class TaskSync {
  private _stored = new Map<string, Task>();
  // The last list written in full: its records are exactly what the database holds, which lets
  // the diff pass over unchanged records by identity, without looking them up by id.
  private _written: TaskList = [];
  private _latest: TaskList = [];
  // Every push is numbered; a following write waits for a write of its push's list or a later one.
  private _pushed = 0;
  private readonly _following: { push: number; write: FollowingWrite }[] = [];
  // The records (or deletions) the database refused for good, by task id.
  private readonly _setAside = new Map<string, Task | typeof DELETION>();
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

  /**
   * Takes the rows of these tasks in the list as what the database already holds (they were
   * written there by someone else), after every earlier sync; a task absent from the list is
   * taken as gone from the database.
   */
  adopt(list: TaskList, taskIds: readonly string[]): void {
    this._latest = list;
    this._queue = this._queue.then(() => {
      const wanted = new Set(taskIds);
      const byId = new Map(list.filter((task) => wanted.has(task.id)).map((task) => [task.id, task]));
      for (const id of taskIds) {
        const task = byId.get(id);
        if (task === undefined) this._stored.delete(id);
        else this._stored.set(id, task);
        this._setAside.delete(id);
      }
      // The identity shortcut holds only for a list written in full.
      this._written = [];
    });
  }

  /** Writes whatever of the list the database does not hold yet, after every earlier sync, then the following writes. */
  push(list: TaskList, following: readonly FollowingWrite[] = []): void {
    this._cancelRetry();
    this._latest = list;
    this._pushed++;
    for (const write of following) this._following.push({ push: this._pushed, write });
    this._enqueue(list);
  }

  /**
   * Whether the list's record of the task (undefined: the task is gone from the list) says
   * something the database has not been sent yet. Exact once the syncs so far have settled.
   */
  unwritten(taskId: string, task: Task | undefined): boolean {
    const stored = this._stored.get(taskId);
    if (task === undefined || stored === undefined) return task !== stored;
    return stored !== task && changedColumns(stored, task) !== undefined;
  }

  /** Resolves when every sync asked for so far has run (a scheduled retry is not waited for). */
  settled(): Promise<void> {
    return this._queue;
  }

  private _enqueue(list: TaskList): void {
    const push = this._pushed;
    this._queue = this._queue.then(() => this._write(list, push));
  }

  private async _write(list: TaskList, push: number): Promise<void> {
    for (const statement of this._statements(list)) {
      if (!(await this._send(statement))) {
        // Part of the list may have been written: only the row-by-row record is exact now.
        this._written = [];
        // A newer sync is already queued and covers what this one left; otherwise retry.
        if (list === this._latest) this._scheduleRetry();
        return;
      }
    }
    // Records set aside are not what the database holds, so the identity shortcut must not
    // pass over them.
    this._written = this._setAside.size === 0 ? list : [];
    if (!(await this._sendFollowing(push))) {
      if (list === this._latest) this._scheduleRetry();
      return;
    }
    if (list === this._latest) this._retryDelay = FIRST_RETRY_DELAY_MS;
  }

  // The following writes of the pushes up to `push`, in order; false when one failed in a way
  // that may pass, which leaves it and the rest for the next try.
  private async _sendFollowing(push: number): Promise<boolean> {
    for (let next = this._following[0]; next !== undefined && next.push <= push; next = this._following[0]) {
      try {
        await next.write();
      } catch (error) {
        if (classifyWriteFailure(error, "update") === "passing") {
          console.error("Failed to sync task list to DB:", error);
          return false;
        }
        console.error("Set aside an undo history write the database refuses:", error);
      }
      this._following.shift();
    }
    return true;
  }

  // False when the statement failed in a way that may pass: the sync stops there.
  private async _send(statement: Statement): Promise<boolean> {
    try {
      await statement.send();
      statement.written();
      this._setAside.delete(statement.taskId);
      return true;
    } catch (error) {
      const failure = classifyWriteFailure(error, statement.kind);
      if (failure === "passing") {
        console.error("Failed to sync task list to DB:", error);
        return false;
      }
      if (failure === "alreadyInserted") return this._send(this._catchUp(statement));
      const { kind, taskId, fields } = statement;
      console.error("Set aside a task change the database refuses:", { kind, taskId, fields }, error);
      this._setAside.set(taskId, statement.task ?? DELETION);
      return true;
    }
  }

  // The row of an INSERT is there already: write the record's columns over it instead.
  private _catchUp(insert: Statement): Statement {
    const task = insert.task as Task;
    const fields = syncedColumns(task);
    return {
      kind: "update",
      taskId: task.id,
      task,
      fields,
      send: () => this._writer.update(task.id, fields),
      written: insert.written,
    };
  }

  // Inserts in list order, then updates of the changed columns in list order, then deletes.
  // A record set aside is passed over until the list holds a newer one for its task.
  private _statements(list: TaskList): Statement[] {
    const stored = this._stored;
    const written = this._written;
    const setAside = this._setAside;
    const inserts: Statement[] = [];
    const updates: Statement[] = [];
    // Outside the window where the list differs from the written one its records are the very
    // ones written: typing or an Enter at a hundred thousand tasks diffs a record or a few, not
    // the whole list. After a failure nothing counts as written and the window is the list.
    const window = changedWindow(written, list);
    const { start: from, newEnd: to } = window;
    let storedSeen = list.length - (to - from);
    for (let i = from; i < to; i++) {
      const task = list[i] as Task;
      if (written[i] === task) {
        storedSeen++;
        continue;
      }
      const old = stored.get(task.id);
      if (old !== undefined) storedSeen++;
      if (setAside.size > 0 && setAside.get(task.id) === task) continue;
      if (old === undefined) {
        inserts.push(this._insert(stored, task));
        continue;
      }
      // Records are never changed in place, so the same record means the same columns.
      if (old === task) continue;
      const changes = changedColumns(old, task);
      if (changes === undefined) continue;
      updates.push(this._update(stored, task, changes));
    }
    const deletes: Statement[] = [];
    if (storedSeen < stored.size || setAside.size > 0) {
      // The database holds exactly the tasks of a list written in full, so a task gone from it
      // is one of the written stretch's. One such task (a join, say) is deleted at once; more
      // are deleted in the order the database was told of them, which takes the whole list.
      const gone = setAside.size === 0 && written.length > 0 ? goneTasks(written, list, window) : [];
      if (gone.length === 1) deletes.push(this._delete(stored, gone[0] as string));
      else {
        const present = new Set(list.map((task) => task.id));
        for (const id of stored.keys()) {
          if (present.has(id) || setAside.get(id) === DELETION) continue;
          deletes.push(this._delete(stored, id));
        }
        // A refused insert of a task that is gone again needs nothing more.
        for (const id of setAside.keys()) if (!present.has(id) && !stored.has(id)) setAside.delete(id);
      }
    }
    return [...inserts, ...updates, ...deletes];
  }

  // Statements are made here rather than inside the loop over the list: a closure made in the
  // loop's body would give every task of the list its own scope object, which at a hundred
  // thousand tasks costs more than the rest of the diff.
  private _insert(stored: Map<string, Task>, task: Task): Statement {
    return {
      kind: "insert",
      taskId: task.id,
      task,
      send: () => this._writer.insert(task),
      written: () => stored.set(task.id, task),
    };
  }

  private _update(stored: Map<string, Task>, task: Task, changes: TaskChanges): Statement {
    return {
      kind: "update",
      taskId: task.id,
      task,
      fields: changes,
      send: () => this._writer.update(task.id, changes),
      written: () => stored.set(task.id, task),
    };
  }

  private _delete(stored: Map<string, Task>, id: string): Statement {
    return {
      kind: "delete",
      taskId: id,
      send: () => this._writer.delete(id),
      written: () => stored.delete(id),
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
