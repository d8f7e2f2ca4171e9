// Where a new list differs from the list it was made from, and the derived fields brought up to
// date there only. Every action replaces, inserts or removes one stretch of records and leaves
// the records before and after it as they were, so the tasks whose derived fields can change
// are the ones in that stretch and the tasks whose blocks enclose its start (the only tasks
// outside it that can gain or lose a child).
import type { Task, TaskList } from "./task";

/** The records of `before` in [start, oldEnd) became the records of `after` in [start, newEnd); the rest is the very same. */
export interface ChangedWindow {
  start: number;
  oldEnd: number;
  newEnd: number;
}

// Windows already worked out, by the list they lead to, with the list they came from named by
// a number rather than held: holding it would keep every list an editing session made alive,
// each one holding the one before it.
const listNumbers = new WeakMap<readonly unknown[], number>();
let lastListNumber = 0;
const notedWindows = new WeakMap<readonly unknown[], { from: number; window: ChangedWindow }>();

function numberOf(list: readonly unknown[]): number {
  let number = listNumbers.get(list);
  if (number === undefined) {
    number = ++lastListNumber;
    listNumbers.set(list, number);
  }
  return number;
}

/** Notes that `after` differs from `before` only in the window, for whoever compares the two lists next. */
export function noteWindow(before: TaskList, after: TaskList, window: ChangedWindow): void {
  // A list is never noted as coming from itself: that would lose its note of where it came from.
  if (after !== before) notedWindows.set(after, { from: numberOf(before), window });
}

/** The window noted for the two lists, if one was. */
export function notedWindow(before: readonly unknown[], after: readonly unknown[]): ChangedWindow | undefined {
  const noted = notedWindows.get(after);
  return noted !== undefined && noted.from === listNumbers.get(before) ? noted.window : undefined;
}

/**
 * Notes the window from `first` to `last` for a change made in two: `middle` came from `first`,
 * `last` from `middle`. Nothing is noted unless both windows are known (the very same list
 * counts as a window of nothing).
 */
export function noteThrough(first: TaskList, middle: TaskList, last: TaskList): void {
  const none = (list: TaskList): ChangedWindow => ({ start: list.length, oldEnd: list.length, newEnd: list.length });
  const a = middle === first ? none(first) : notedWindow(first, middle);
  const b = last === middle ? none(middle) : notedWindow(middle, last);
  if (a === undefined || b === undefined) return;
  // Both windows in the places of the middle list: together they span [start, end) there.
  const end = Math.max(a.newEnd, b.oldEnd);
  noteWindow(first, last, {
    start: Math.min(a.start, b.start),
    oldEnd: end + a.oldEnd - a.newEnd,
    newEnd: end + b.newEnd - b.oldEnd,
  });
}

/**
 * The window where `after` differs from `before`: the noted one, or else found by walking in
 * from both ends over the records that stayed the very same. The walk compares references only,
 * yet at a hundred thousand tasks it costs more than the rest of a change, so the view state,
 * the undo history, the sync and the drawn rows' offsets, which all compare the same two lists,
 * share one walk.
 */
export function changedWindow(before: readonly unknown[], after: readonly unknown[]): ChangedWindow {
  const noted = notedWindow(before, after);
  if (noted !== undefined) return noted;
  const shorter = Math.min(before.length, after.length);
  let start = 0;
  while (start < shorter && before[start] === after[start]) start++;
  let same = 0;
  while (same < shorter - start && before[before.length - 1 - same] === after[after.length - 1 - same]) same++;
  return { start, oldEnd: before.length - same, newEnd: after.length - same };
}

/** The task just before `at` and the tasks whose blocks enclose it, nearest first (indices). */
export function enclosingTasks(list: TaskList, at: number): number[] {
  const chain: number[] = [];
  let depth = Infinity;
  for (let k = at - 1; k >= 0 && depth > 0; k--) {
    const task = list[k] as Task;
    if (task.depth < depth) {
      chain.push(k);
      depth = task.depth;
    }
  }
  return chain;
}

function hiddenChildrenIn(list: TaskList, from: number, to: number, parentId: string): number {
  let count = 0;
  for (let k = from; k < to; k++) {
    const task = list[k] as Task;
    if (task.hidden && task.parent_id === parentId) count++;
  }
  return count;
}

function withDerived(task: Task, hasChildren: boolean, hiddenChildCount: number): Task {
  const collapsed = hasChildren && task.collapsed;
  if (
    hasChildren === task.hasChildren &&
    hiddenChildCount === task.hiddenChildCount &&
    collapsed === task.collapsed
  ) {
    return task;
  }
  return { ...task, hasChildren, hiddenChildCount, collapsed };
}

/**
 * The new list with hasChildren, hiddenChildCount and collapsed recomputed where the change can
 * have moved them, given the old list whose derived fields are right. Gives the very same list
 * when none changed.
 */
export function refreshDerivedIn(before: TaskList, after: TaskList, window: ChangedWindow): TaskList {
  const { start, oldEnd, newEnd } = window;
  let refreshed: Task[] | undefined;
  const replace = (k: number, task: Task) => {
    if (task === after[k]) return;
    refreshed ??= after.slice();
    refreshed[k] = task;
  };

  // The tasks of the stretch: one pass with the blocks still open, carried on past the stretch
  // for as long as one of its blocks goes on there (its further children are unchanged records).
  const openIndex: number[] = [];
  const openChildren: number[] = [];
  const openHidden: number[] = [];
  const closeInnermost = () => {
    const k = openIndex.pop() as number;
    const children = openChildren.pop() as number;
    const hidden = openHidden.pop() as number;
    replace(k, withDerived(after[k] as Task, children > 0, hidden));
  };
  for (let k = start; k < after.length; k++) {
    const task = after[k] as Task;
    while (openIndex.length > 0 && (after[openIndex.at(-1) as number] as Task).depth >= task.depth) closeInnermost();
    if (k >= newEnd && openIndex.length === 0) break;
    const top = openIndex.length - 1;
    if (top >= 0 && (after[openIndex[top] as number] as Task).id === task.parent_id) {
      openChildren[top] = (openChildren[top] as number) + 1;
      if (task.hidden) openHidden[top] = (openHidden[top] as number) + 1;
    }
    if (k < newEnd) {
      openIndex.push(k);
      openChildren.push(0);
      openHidden.push(0);
    }
  }
  while (openIndex.length > 0) closeInnermost();

  // The enclosing tasks before the stretch: their children outside it are unchanged, so their
  // hidden children are counted by the difference the stretch makes; a first child, if any,
  // directly follows a task.
  for (const k of enclosingTasks(after, start)) {
    const task = after[k] as Task;
    const hiddenChildCount =
      task.hiddenChildCount -
      hiddenChildrenIn(before, start, oldEnd, task.id) +
      hiddenChildrenIn(after, start, newEnd, task.id);
    replace(k, withDerived(task, after[k + 1]?.parent_id === task.id, hiddenChildCount));
  }
  return refreshed ?? after;
}
