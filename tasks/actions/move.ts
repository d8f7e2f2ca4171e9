import { keyBetween } from "../orderKey";
import { findAtOrAboveBackward, findSiblingBackward, findSiblingForward, indexOfTask, subtreeEnd } from "../queries";
import type { Task, TaskList } from "../task";
import { replaceStretch } from "./listEdit";

export interface MovePayload {
  taskId: string;
  direction: "up" | "down";
}

// The task's block with the first task changed.
function movedBlock(list: TaskList, i: number, end: number, changes: Partial<Task>): Task[] {
  const block = list.slice(i, end + 1);
  block[0] = { ...(block[0] as Task), ...changes };
  return block;
}

/**
 * Moves the task's block past its visible neighbour; at the edge of its parent it crosses into
 * the neighbouring branch. Keys are always computed against all siblings, hidden ones included.
 */
export function move(list: TaskList, visible: TaskList, { taskId, direction }: MovePayload): TaskList {
  const i = indexOfTask(list, taskId);
  const vi = indexOfTask(visible, taskId);
  const task = list[i];
  if (task === undefined || vi < 0) return list;
  const end = subtreeEnd(list, i, task.depth);
  return direction === "up" ? moveUp(list, visible, task, i, vi, end) : moveDown(list, visible, task, i, vi, end);
}

function moveUp(list: TaskList, visible: TaskList, task: Task, i: number, vi: number, end: number): TaskList {
  const aboveVisibleIndex = findAtOrAboveBackward(visible, vi - 1, task.depth);
  const above = visible[aboveVisibleIndex];
  if (above === undefined) return list;

  if (above.id === task.parent_id) {
    // First child: becomes the last child of the parent's previous visible sibling.
    const newParent = visible[findSiblingBackward(visible, aboveVisibleIndex - 1, above.depth, above.parent_id)];
    if (newParent === undefined || newParent.collapsed) return list;
    const parentEnd = subtreeEnd(list, indexOfTask(list, newParent.id), newParent.depth);
    const lastChild = list[findSiblingBackward(list, parentEnd, task.depth, newParent.id)];
    const block = movedBlock(list, i, end, {
      parent_id: newParent.id,
      position: keyBetween(lastChild?.position, null),
    });
    return replaceStretch(list, parentEnd + 1, end + 1, [...block, ...list.slice(parentEnd + 1, i)]);
  }

  const aboveIndex = indexOfTask(list, above.id);
  const beforeAbove = list[findSiblingBackward(list, aboveIndex - 1, above.depth, above.parent_id)];
  const block = movedBlock(list, i, end, { position: keyBetween(beforeAbove?.position, above.position) });
  return replaceStretch(list, aboveIndex, end + 1, [...block, ...list.slice(aboveIndex, i)]);
}

function moveDown(list: TaskList, visible: TaskList, task: Task, i: number, vi: number, end: number): TaskList {
  let below = vi + 1;
  while ((visible[below]?.depth ?? -1) > task.depth) below++;
  const next = visible[below];
  if (next === undefined || next.depth <= task.depth - 2) return list;
  const nextIndex = indexOfTask(list, next.id);

  if (next.depth === task.depth - 1) {
    // Last child: becomes the first child of the parent's next visible sibling.
    if (next.collapsed) return list;
    const firstChild = list[nextIndex + 1]?.parent_id === next.id ? list[nextIndex + 1] : undefined;
    const block = movedBlock(list, i, end, { parent_id: next.id, position: keyBetween(null, firstChild?.position) });
    return replaceStretch(list, i, nextIndex + 1, [...list.slice(end + 1, nextIndex + 1), ...block]);
  }

  const nextEnd = subtreeEnd(list, nextIndex, next.depth);
  const afterNext = list[findSiblingForward(list, nextEnd + 1, next.depth, next.parent_id)];
  const block = movedBlock(list, i, end, { position: keyBetween(next.position, afterNext?.position) });
  return replaceStretch(list, i, nextEnd + 1, [...list.slice(end + 1, nextEnd + 1), ...block]);
}
