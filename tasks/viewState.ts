// What the task store shows for a list: the list with its derived fields, the visible rows and
// the remembered view ids, brought up to date after each change at a cost that follows the
// change. An edit of one record that leaves the tree's shape alone (a title, a mark) touches
// only that record's places. Any other change is worked out over the stretch of records it
// replaced; the rows and ids before and after that stretch are taken over from the previous
// state, which only needs them counted.
import { replacedIndex, withStretch } from "./actions/listEdit";
import { type ChangedWindow, changedWindow, enclosingTasks, noteWindow, refreshDerivedIn } from "./changedWindow";
import { indexOfTask, rememberPositions } from "./queries";
import type { Task, TaskList } from "./task";
import { visibilityIds, visibleTasks } from "./tree";

export interface TaskViewState {
  taskList: TaskList;
  visibleTaskList: TaskList;
  hiddenTaskIds: string[];
  collapsedTaskIds: string[];
  hiddenRootCount: number;
}

// With nothing hidden and nothing collapsed, the list shows all of itself: the rows are the list.
export function viewState(list: TaskList): TaskViewState {
  const ids = visibilityIds(list);
  const allShown = ids.hiddenTaskIds.length === 0 && ids.collapsedTaskIds.length === 0;
  return { taskList: list, visibleTaskList: allShown ? list : visibleTasks(list), ...ids };
}

// Whether the derived fields and the visibility of every task stay as they were: they follow
// only from where tasks sit in the tree and from the hidden and collapsed flags.
function sameShape(before: Task, after: Task): boolean {
  return (
    before.id === after.id &&
    before.parent_id === after.parent_id &&
    before.depth === after.depth &&
    before.hidden === after.hidden &&
    before.collapsed === after.collapsed &&
    before.hasChildren === after.hasChildren &&
    before.hiddenChildCount === after.hiddenChildCount
  );
}

/** The state after the list changed from the previous state's list; `list` may have stale derived fields. */
export function nextViewState(previous: TaskViewState, list: TaskList): TaskViewState {
  const i = replacedIndex(previous.taskList, list);
  const before = i === undefined ? undefined : previous.taskList[i];
  const after = i === undefined ? undefined : list[i];
  if (before !== undefined && after !== undefined && sameShape(before, after)) {
    const allShown = previous.visibleTaskList === previous.taskList;
    return {
      ...previous,
      taskList: list,
      visibleTaskList: allShown ? list : withRecord(previous.visibleTaskList, before, after),
    };
  }

  return acrossWindow(previous, list);
}

// The visible rows with the record replaced where it is shown; the same rows when it is not.
function withRecord(visible: TaskList, before: Task, after: Task): TaskList {
  const vi = indexOfTask(visible, before.id);
  if (visible[vi] !== before) return visible;
  const updated = visible.slice();
  updated[vi] = after;
  return updated;
}

// Below a hidden or a collapsed task nothing deeper is shown: the depth below which rows are
// skipped while walking the list, if any.
type Skip = number | undefined;

/** Walks the records in [from, to) from the skip state given, adding the shown ones; the skip state after them. */
function visibleIn(list: TaskList, from: number, to: number, skip: Skip, shown: Task[]): Skip {
  for (let k = from; k < to; k++) {
    const task = list[k] as Task;
    if (skip !== undefined && task.depth > skip) continue;
    skip = task.hidden || task.collapsed ? task.depth : undefined;
    if (!task.hidden) shown.push(task);
  }
  return skip;
}

// The skip state entering a position is set by the shallowest hidden or collapsed task among
// those enclosing it (listed nearest first, so from deep to shallow).
function skipEntering(list: TaskList, enclosing: readonly number[]): Skip {
  let skip: Skip;
  for (const k of enclosing) {
    const task = list[k] as Task;
    if (task.hidden || task.collapsed) skip = task.depth;
  }
  return skip;
}

/**
 * The stretch a change replaced and how many of the previous state's rows belong to the records
 * before it (head) and after it (tail). With every task shown the rows are the list, so the
 * shared window gives the counts; otherwise one walk in from both ends over the records that
 * stayed the very same finds both. The walk compares references only and never reads a record:
 * at a hundred thousand tasks, touching every record costs more than the rest of the change.
 */
function changedStretch(before: TaskList, after: TaskList, visible: TaskList) {
  if (visible === before) {
    const window = changedWindow(before, after);
    return { window, headShown: window.start, tailShown: before.length - window.oldEnd };
  }
  const shorter = Math.min(before.length, after.length);
  let start = 0;
  let headShown = 0;
  for (; start < shorter; start++) {
    const task = before[start];
    if (task !== after[start]) break;
    if (visible[headShown] === task) headShown++;
  }
  let same = 0;
  let tailShown = 0;
  for (; same < shorter - start; same++) {
    const task = before[before.length - 1 - same];
    if (task !== after[after.length - 1 - same]) break;
    if (visible[visible.length - 1 - tailShown] === task) tailShown++;
  }
  const window: ChangedWindow = { start, oldEnd: before.length - same, newEnd: after.length - same };
  return { window, headShown, tailShown };
}

// The ids of one mark in list order, with those of the stretch replaced. Where the old stretch
// held marked tasks, the first of them shows where the stretch begins among the ids; otherwise
// the marked tasks before the stretch are counted (only a change that marks tasks gets there).
function idsAcross(previous: readonly string[], flag: "hidden" | "collapsed", before: TaskList, list: TaskList, window: ChangedWindow): readonly string[] {
  const { start, oldEnd, newEnd } = window;
  const old = idsIn(before, start, oldEnd, flag);
  const current = idsIn(list, start, newEnd, flag);
  if (old.length === 0 && current.length === 0) return previous;
  let headCount = 0;
  if (old.length > 0) headCount = previous.indexOf(old[0] as string);
  else for (let k = 0; k < start; k++) if ((before[k] as Task)[flag]) headCount++;
  return spliced(previous, headCount, previous.length - headCount - old.length, current);
}

function idsIn(list: TaskList, from: number, to: number, flag: "hidden" | "collapsed"): string[] {
  const ids: string[] = [];
  for (let k = from; k < to; k++) if ((list[k] as Task)[flag]) ids.push((list[k] as Task).id);
  return ids;
}

function hiddenRootsIn(list: TaskList, from: number, to: number): number {
  let count = 0;
  for (let k = from; k < to; k++) if ((list[k] as Task).hidden && (list[k] as Task).parent_id === null) count++;
  return count;
}

// Unchanged rows and id lists keep their identity, so that nothing that watches them sees a change.
function spliced<T>(previous: readonly T[], headCount: number, tailCount: number, middle: T[]): readonly T[] {
  const oldMiddle = previous.length - headCount - tailCount;
  if (middle.length === oldMiddle && middle.every((item, k) => item === previous[headCount + k])) return previous;
  return withStretch(previous, headCount, previous.length - tailCount, middle);
}

interface Stretch {
  before: TaskList;
  list: TaskList;
  window: ChangedWindow;
  headShown: number;
  tailShown: number;
  enclosing: number[];
  // Enclosing tasks whose derived fields changed.
  renewed: number[];
}

// The rows: the stretch's own, and those after it again only when it changed what they inherit.
function visibleAcross(visible: TaskList, { before, list, window, headShown, tailShown: shownAfter, enclosing, renewed }: Stretch): TaskList {
  const { start, oldEnd, newEnd } = window;
  const middle: Task[] = [];
  const skipAfter = visibleIn(list, start, newEnd, skipEntering(list, enclosing), middle);
  const skipAfterBefore = visibleIn(before, start, oldEnd, skipEntering(before, enclosing), []);
  const shownInStretch = middle.length;
  let tailShown = shownAfter;
  if (skipAfter !== skipAfterBefore) {
    visibleIn(list, newEnd, list.length, skipAfter, middle);
    tailShown = 0;
  }
  let rows = spliced(visible, headShown, tailShown, middle);
  // Enclosing tasks whose derived fields changed are shown as their new records.
  const shownAt = renewed.map((k) => (headShown > 0 ? rows.lastIndexOf(before[k] as Task, headShown - 1) : -1));
  if (shownAt.some((at) => at >= 0)) {
    const copy = rows.slice();
    renewed.forEach((k, n) => {
      if ((shownAt[n] as number) >= 0) copy[shownAt[n] as number] = list[k] as Task;
    });
    rows = copy;
  }
  rememberPositions(rows, headShown, headShown + shownInStretch);
  return rows;
}

function acrossWindow(previous: TaskViewState, raw: TaskList): TaskViewState {
  const before = previous.taskList;
  const { window, headShown, tailShown } = changedStretch(before, raw, previous.visibleTaskList);
  const list = refreshDerivedIn(before, raw, window);
  const { start, oldEnd, newEnd } = window;
  const enclosing = enclosingTasks(list, start);
  const renewed = enclosing.filter((k) => list[k] !== before[k]);
  // The undo history and the sync compare the same two lists next: the records that differ are
  // the stretch's and the renewed enclosing tasks', the farthest of which comes last.
  noteWindow(before, list, { ...window, start: renewed.at(-1) ?? start });
  // The next edit most likely goes to a task the change just placed (a new row, a moved one).
  rememberPositions(list, start, newEnd);

  // Ids: the enclosing tasks lose their collapsed mark only by losing their last child.
  const hiddenTaskIds = idsAcross(previous.hiddenTaskIds, "hidden", before, list, window);
  let collapsedTaskIds = idsAcross(previous.collapsedTaskIds, "collapsed", before, list, window);
  const uncollapsed = new Set(renewed.filter((k) => before[k]?.collapsed && !list[k]?.collapsed).map((k) => list[k]?.id));
  if (uncollapsed.size > 0) collapsedTaskIds = collapsedTaskIds.filter((id) => !uncollapsed.has(id));

  const allShown = hiddenTaskIds.length === 0 && collapsedTaskIds.length === 0;
  return {
    taskList: list,
    visibleTaskList: allShown
      ? list
      : visibleAcross(previous.visibleTaskList, { before, list, window, headShown, tailShown, enclosing, renewed }),
    hiddenTaskIds: hiddenTaskIds as string[],
    collapsedTaskIds: collapsedTaskIds as string[],
    hiddenRootCount: previous.hiddenRootCount - hiddenRootsIn(before, start, oldEnd) + hiddenRootsIn(list, start, newEnd),
  };
}
