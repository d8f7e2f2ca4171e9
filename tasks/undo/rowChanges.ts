// What one step of the undo history changed: for every task it touched, the stored row before
// and after (null where the task did not exist). Only the stored columns count, so a change of
// the view alone (collapsing, hiding) changes no row and makes no step.
import type { StoredTask } from "../../foundation/records";
import { replacedIndex } from "../actions/listEdit";
import { changedWindow } from "../changedWindow";
import type { Task, TaskList } from "../task";

export interface RowChange {
  readonly id: string;
  readonly before: StoredTask | null;
  readonly after: StoredTask | null;
}

export function storedRow(task: Task): StoredTask {
  const { id, parent_id, position, title, done_at, today, created_at, updated_at } = task;
  return { id, parent_id, position, title, done_at, today, created_at, updated_at };
}

export function sameRow(a: StoredTask | null, b: StoredTask | null): boolean {
  if (a === null || b === null) return a === b;
  return (
    a.parent_id === b.parent_id &&
    a.position === b.position &&
    a.title === b.title &&
    a.done_at === b.done_at &&
    a.today === b.today &&
    a.created_at === b.created_at &&
    a.updated_at === b.updated_at
  );
}

function changeOf(before: Task | undefined, after: Task | undefined): RowChange | undefined {
  const beforeRow = before === undefined ? null : storedRow(before);
  const afterRow = after === undefined ? null : storedRow(after);
  if (sameRow(beforeRow, afterRow)) return undefined;
  return { id: (before ?? after)?.id as string, before: beforeRow, after: afterRow };
}

/**
 * The rows that differ between two lists. Records are never changed in place, so a record
 * found in both lists at the same place is passed over by identity, and only the stretch
 * between the records that stayed at both ends is compared row by row: a move or an indent
 * at a hundred thousand tasks looks up the tasks of the blocks it moved, not the whole list.
 * A list made by replacing one record names that record, which is then all there is to compare.
 */
export function rowChanges(before: TaskList, after: TaskList): RowChange[] {
  const replaced = replacedIndex(before, after);
  if (replaced !== undefined) {
    const change = changeOf(before[replaced], after[replaced]);
    return change === undefined ? [] : [change];
  }
  // A task outside the stretch stands at the same place in both lists, so it is in neither
  // list's stretch: the stretches hold the same tasks, apart from those added and removed.
  const { start, oldEnd, newEnd } = changedWindow(before, after);

  const changes: RowChange[] = [];
  if (oldEnd === newEnd) {
    let sameIds = true;
    for (let i = start; i < oldEnd && sameIds; i++) sameIds = (before[i] as Task).id === (after[i] as Task).id;
    if (sameIds) {
      for (let i = start; i < oldEnd; i++) {
        if (before[i] === after[i]) continue;
        const change = changeOf(before[i], after[i]);
        if (change !== undefined) changes.push(change);
      }
      return changes;
    }
  }
  const beforeById = new Map<string, Task>();
  for (let i = start; i < oldEnd; i++) beforeById.set((before[i] as Task).id, before[i] as Task);
  for (let i = start; i < newEnd; i++) {
    const task = after[i] as Task;
    const old = beforeById.get(task.id);
    beforeById.delete(task.id);
    if (old === task) continue;
    const change = changeOf(old, task);
    if (change !== undefined) changes.push(change);
  }
  for (const old of beforeById.values()) changes.push({ id: old.id, before: storedRow(old), after: null });
  return changes;
}

/**
 * Two changes in a row as one: the first one's "before", the second one's "after". A task
 * changed and changed back stays in the step, so that undoing it still takes the caret back.
 */
export function mergeChanges(first: readonly RowChange[], second: readonly RowChange[]): RowChange[] {
  const merged = new Map(first.map((change) => [change.id, change]));
  for (const change of second) {
    const earlier = merged.get(change.id);
    merged.set(change.id, earlier === undefined ? change : { id: change.id, before: earlier.before, after: change.after });
  }
  return [...merged.values()];
}
