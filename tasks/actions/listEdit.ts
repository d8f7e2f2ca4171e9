// Building new lists and records; the old ones are never changed.
import type { Task, TaskList } from "../task";

/** The pieces joined into one new list. */
export function joinPieces(...pieces: readonly TaskList[]): Task[] {
  return ([] as Task[]).concat(...pieces);
}

// Lists made by replacing one record, with the list they came from and the position, so that
// whoever holds the old list can follow the change from that one record instead of comparing
// whole lists. The list they came from is named by a number, not held: holding it would keep
// every list an editing session made alive, each one holding the one before it.
const listNumbers = new WeakMap<TaskList, number>();
let lastListNumber = 0;
const replacements = new WeakMap<TaskList, { from: number; index: number }>();

function numberOf(list: TaskList): number {
  let number = listNumbers.get(list);
  if (number === undefined) {
    number = ++lastListNumber;
    listNumbers.set(list, number);
  }
  return number;
}

/** The list with the task at i given the changes, or the very same list when they change nothing. */
export function updateAt(list: TaskList, i: number, changes: Partial<Task>): TaskList {
  const task = list[i];
  if (task === undefined) return list;
  const keys = Object.keys(changes) as (keyof Task)[];
  if (keys.every((key) => task[key] === changes[key])) return list;
  const updated = list.slice();
  updated[i] = { ...task, ...changes };
  replacements.set(updated, { from: numberOf(list), index: i });
  return updated;
}

/** The position of the one record updateAt replaced to make `to` from `from`, if that is how it was made. */
export function replacedIndex(from: TaskList, to: TaskList): number | undefined {
  const replacement = replacements.get(to);
  return replacement !== undefined && replacement.from === listNumbers.get(from) ? replacement.index : undefined;
}
