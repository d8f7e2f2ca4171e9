// Building new lists and records; the old ones are never changed.
import { noteWindow, notedWindow } from "../changedWindow";
import type { Task, TaskList } from "../task";

/** The pieces joined into one new list. */
export function joinPieces(...pieces: readonly TaskList[]): Task[] {
  return ([] as Task[]).concat(...pieces);
}

/**
 * The list with the records in [start, end) replaced by `middle`, noted as changed there alone,
 * so that whoever compares it with the old list need not walk both to find where they differ.
 */
export function replaceStretch(list: TaskList, start: number, end: number, middle: readonly Task[]): Task[] {
  const replaced = joinPieces(list.slice(0, start), middle, list.slice(end));
  noteWindow(list, replaced, { start, oldEnd: end, newEnd: start + middle.length });
  return replaced;
}

/** The list with the task at i given the changes, or the very same list when they change nothing. */
export function updateAt(list: TaskList, i: number, changes: Partial<Task>): TaskList {
  const task = list[i];
  if (task === undefined) return list;
  const keys = Object.keys(changes) as (keyof Task)[];
  if (keys.every((key) => task[key] === changes[key])) return list;
  const updated = list.slice();
  updated[i] = { ...task, ...changes };
  // Whoever holds the old list can follow the change from that one record instead of comparing whole lists.
  noteWindow(list, updated, { start: i, oldEnd: i + 1, newEnd: i + 1 });
  return updated;
}

/** The position of the one task whose record was replaced to make `to` from `from`, if that is known to be how it was made. */
export function replacedIndex(from: TaskList, to: TaskList): number | undefined {
  const window = notedWindow(from, to);
  if (window === undefined || window.oldEnd !== window.start + 1 || window.newEnd !== window.start + 1) return undefined;
  // A window of one place can also hold a task that took another's place.
  return from[window.start]?.id === to[window.start]?.id ? window.start : undefined;
}
