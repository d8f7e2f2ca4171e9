// Building new lists and records; the old ones are never changed.
import { noteWindow, notedWindow } from "../changedWindow";
import type { Task, TaskList } from "../task";

/** The pieces joined into one new list. */
export function joinPieces(...pieces: readonly TaskList[]): Task[] {
  return ([] as Task[]).concat(...pieces);
}

/**
 * A copy of the items with those in [start, end) replaced by `middle`. A middle of the same
 * length is written over one copy, which at a hundred thousand tasks takes half the time of
 * joining the pieces; any other is joined from them (a splice would copy the list twice).
 */
export function withStretch<T>(items: readonly T[], start: number, end: number, middle: readonly T[]): T[] {
  if (middle.length !== end - start) return items.slice(0, start).concat(middle, items.slice(end));
  const copy = items.slice();
  for (let k = 0; k < middle.length; k++) copy[start + k] = middle[k] as T;
  return copy;
}

/**
 * The list with the records in [start, end) replaced by `middle`, noted as changed there alone,
 * so that whoever compares it with the old list need not walk both to find where they differ.
 */
export function replaceStretch(list: TaskList, start: number, end: number, middle: readonly Task[]): Task[] {
  const replaced = withStretch(list, start, end, middle);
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
