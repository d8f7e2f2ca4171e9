// What the list shows while it is zoomed into a branch: the branch's task at the top and, below
// it, its descendants as the whole list would show them.
import { indexOfTask, subtreeEnd } from "../queries";
import type { TaskList } from "../task";
import { visibleTasks } from "../tree";

/**
 * The rows shown for a zoom into `zoomedTaskId` (null: the whole list). The zoomed task is shown
 * even when a filter hid it or one of its ancestors, and its branch is drawn by the usual rules
 * below it. A task that is no longer in the list zooms nowhere.
 */
export function zoomedRows(list: TaskList, visible: TaskList, zoomedTaskId: string | null): TaskList {
  if (zoomedTaskId === null) return visible;
  const i = indexOfTask(list, zoomedTaskId);
  const root = list[i];
  if (root === undefined) return visible;
  if (root.collapsed) return [root];
  const vi = indexOfTask(visible, zoomedTaskId);
  if (vi >= 0) return visible.slice(vi, subtreeEnd(visible, vi, root.depth) + 1);
  return [root, ...visibleTasks(list.slice(i + 1, subtreeEnd(list, i, root.depth) + 1))];
}

/** Whether the task is the zoomed task or one of its descendants (always, without a zoom). */
export function isInZoom(list: TaskList, zoomedTaskId: string | null, taskId: string): boolean {
  if (zoomedTaskId === null) return true;
  const i = indexOfTask(list, zoomedTaskId);
  const k = indexOfTask(list, taskId);
  const root = list[i];
  return root !== undefined && k >= i && k <= subtreeEnd(list, i, root.depth);
}

// The last answer, so that every reader of one state shares one array and redraws nothing.
let last: { list: TaskList; visible: TaskList; zoomedTaskId: string | null; rows: TaskList } | undefined;

/** zoomedRows, computed once per state. */
export function shownRows(state: { taskList: TaskList; visibleTaskList: TaskList; zoomedTaskId: string | null }): TaskList {
  const { taskList: list, visibleTaskList: visible, zoomedTaskId } = state;
  if (last?.list === list && last.visible === visible && last.zoomedTaskId === zoomedTaskId) return last.rows;
  const rows = zoomedRows(list, visible, zoomedTaskId);
  last = { list, visible, zoomedTaskId, rows };
  return rows;
}
