// What the task store shows for a list: the list with its derived fields, the visible rows and
// the remembered view ids, brought up to date after each change at a cost that follows the
// change. An edit of one record that leaves the tree's shape alone (a title, a mark) touches
// only that record's places; anything else is recomputed over the whole list.
import { replacedIndex } from "./actions/listEdit";
import { indexOfTask } from "./queries";
import type { Task, TaskList } from "./task";
import { refreshDerived, visibilityIds, visibleTasks } from "./tree";

export interface TaskViewState {
  taskList: TaskList;
  visibleTaskList: TaskList;
  hiddenTaskIds: string[];
  collapsedTaskIds: string[];
  hiddenRootCount: number;
}

export function viewState(list: TaskList): TaskViewState {
  return { taskList: list, visibleTaskList: visibleTasks(list), ...visibilityIds(list) };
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

function sameItems<T>(a: readonly T[], b: readonly T[]): boolean {
  return a.length === b.length && a.every((item, k) => item === b[k]);
}

/** The state after the list changed from the previous state's list; `list` may have stale derived fields. */
export function nextViewState(previous: TaskViewState, list: TaskList): TaskViewState {
  const i = replacedIndex(previous.taskList, list);
  const before = i === undefined ? undefined : previous.taskList[i];
  const after = i === undefined ? undefined : list[i];
  if (before !== undefined && after !== undefined && sameShape(before, after)) {
    return { ...previous, taskList: list, visibleTaskList: withRecord(previous.visibleTaskList, before, after) };
  }

  const next = viewState(refreshDerived(list));
  // Unchanged rows and id lists keep their identity, so that nothing that watches them sees a change.
  if (sameItems(next.visibleTaskList, previous.visibleTaskList)) next.visibleTaskList = previous.visibleTaskList;
  if (sameItems(next.hiddenTaskIds, previous.hiddenTaskIds)) next.hiddenTaskIds = previous.hiddenTaskIds;
  if (sameItems(next.collapsedTaskIds, previous.collapsedTaskIds)) next.collapsedTaskIds = previous.collapsedTaskIds;
  return next;
}

// The visible rows with the record replaced where it is shown; the same rows when it is not.
function withRecord(visible: TaskList, before: Task, after: Task): TaskList {
  const vi = indexOfTask(visible, before.id);
  if (visible[vi] !== before) return visible;
  const updated = visible.slice();
  updated[vi] = after;
  return updated;
}
