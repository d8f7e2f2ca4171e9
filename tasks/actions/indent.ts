import { keyBetween } from "../orderKey";
import { findSiblingBackward, indexOfTask, subtreeEnd } from "../queries";
import type { TaskList } from "../task";
import { replaceStretch } from "./listEdit";

export interface TaskIdPayload {
  taskId: string;
}

/** Makes the task, with its block, the last child of its previous visible sibling. */
export function indent(list: TaskList, visible: TaskList, { taskId }: TaskIdPayload): TaskList {
  const i = indexOfTask(list, taskId);
  const vi = indexOfTask(visible, taskId);
  const task = list[i];
  if (task === undefined || vi < 0) return list;
  const newParent = visible[findSiblingBackward(visible, vi - 1, task.depth, task.parent_id)];
  if (newParent === undefined || newParent.collapsed) return list;

  const parentIndex = indexOfTask(list, newParent.id);
  const parentEnd = subtreeEnd(list, parentIndex, newParent.depth);
  const lastChild = list[findSiblingBackward(list, parentEnd, task.depth + 1, newParent.id)];
  const position = keyBetween(lastChild?.position, null);
  const end = subtreeEnd(list, i, task.depth);
  const block = list
    .slice(i, end + 1)
    .map((t, k) =>
      k === 0 ? { ...t, depth: t.depth + 1, parent_id: newParent.id, position } : { ...t, depth: t.depth + 1 },
    );
  // Hidden siblings between the new parent's block and the task now follow the moved block.
  return replaceStretch(list, parentEnd + 1, end + 1, [...block, ...list.slice(parentEnd + 1, i)]);
}
