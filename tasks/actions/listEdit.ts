// Building new lists and records; the old ones are never changed.
import type { Task, TaskList } from "../task";

/** The pieces joined into one new list. */
export function joinPieces(...pieces: readonly TaskList[]): Task[] {
  return ([] as Task[]).concat(...pieces);
}

/** The list with the task at i given the changes, or the very same list when they change nothing. */
export function updateAt(list: TaskList, i: number, changes: Partial<Task>): TaskList {
  const task = list[i];
  if (task === undefined) return list;
  const keys = Object.keys(changes) as (keyof Task)[];
  if (keys.every((key) => task[key] === changes[key])) return list;
  const updated = list.slice();
  updated[i] = { ...task, ...changes };
  return updated;
}
