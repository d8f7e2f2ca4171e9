// Index scans over the flattened list that the tree actions share. Positions are 0-based.
import type { TaskList } from "./task";

// Where each task was last found, in up to two lists (actions look a task up in the whole list
// and in the visible one). Typing changes one task many times over and most changes leave the
// tasks before them in place, so a remembered position that still holds the task spares a scan
// of the list; one that no longer does is simply scanned past.
const lastFound = new Map<string, readonly [number, number]>();

export function indexOfTask(list: TaskList, id: string): number {
  const known = lastFound.get(id);
  if (known !== undefined) {
    if (list[known[0]]?.id === id) return known[0];
    if (list[known[1]]?.id === id) return known[1];
  }
  const i = list.findIndex((task) => task.id === id);
  if (i >= 0) remember(id, i);
  return i;
}

function remember(id: string, i: number): void {
  const known = lastFound.get(id);
  if (known?.[0] !== i) lastFound.set(id, [i, known?.[0] ?? i]);
}

// A change that places more tasks than this (a filter over a large branch, say) is not
// followed by typing into one of them in particular; noting them all would cost more than the
// one scan a later lookup may need.
const MOST_REMEMBERED = 2_048;

/** Notes where the tasks in [from, to) of the list are, so that looking them up next needs no scan. */
export function rememberPositions(list: TaskList, from: number, to: number): void {
  if (to - from > MOST_REMEMBERED) return;
  for (let k = from; k < to; k++) {
    const task = list[k];
    if (task !== undefined) remember(task.id, k);
  }
}

/** From i, the last index reached while the following tasks are deeper than depth. */
export function subtreeEnd(list: TaskList, i: number, depth: number): number {
  let end = i;
  while (end + 1 < list.length && (list[end + 1]?.depth ?? -1) > depth) end++;
  return end;
}

export interface Scope {
  start: number;
  /** Exclusive. */
  end: number;
  parentId: string | null;
}

/** Without a task id the whole list under no parent; otherwise the task's descendants. */
export function childScope(list: TaskList, taskId?: string): Scope | undefined {
  if (taskId === undefined) return { start: 0, end: list.length, parentId: null };
  const i = indexOfTask(list, taskId);
  const task = list[i];
  if (task === undefined) return undefined;
  return { start: i + 1, end: subtreeEnd(list, i, task.depth) + 1, parentId: taskId };
}

/** Scanning down from `from`: the first task at depth with that parent, giving up at a shallower task. */
export function findSiblingBackward(list: TaskList, from: number, depth: number, parentId: string | null): number {
  for (let i = from; i >= 0; i--) {
    const task = list[i];
    if (task === undefined || task.depth < depth) return -1;
    if (task.depth === depth && task.parent_id === parentId) return i;
  }
  return -1;
}

/** Scanning up from `from`: the first task at depth with that parent, giving up at a shallower task. */
export function findSiblingForward(list: TaskList, from: number, depth: number, parentId: string | null): number {
  for (let i = Math.max(from, 0); i < list.length; i++) {
    const task = list[i];
    if (task === undefined || task.depth < depth) return -1;
    if (task.depth === depth && task.parent_id === parentId) return i;
  }
  return -1;
}

export function findAtOrAboveBackward(list: TaskList, from: number, depth: number): number {
  for (let i = from; i >= 0; i--) if ((list[i]?.depth ?? Infinity) <= depth) return i;
  return -1;
}

export function findParentIndex(list: TaskList, from: number, depth: number): number {
  for (let i = from; i >= 0; i--) if (list[i]?.depth === depth - 1) return i;
  return -1;
}

/** Whether the task exists and the next task is its child, which in a flattened list means it has children. */
export function hasFirstChild(list: TaskList, id: string): boolean {
  const i = indexOfTask(list, id);
  return i >= 0 && list[i + 1]?.parent_id === id;
}
