import { keyBetween } from "../orderKey";
import { findParentIndex, findSiblingForward, indexOfTask, subtreeEnd } from "../queries";
import type { Task, TaskList } from "../task";
import type { TaskIdPayload } from "./indent";
import { replaceStretch } from "./listEdit";

/**
 * Makes the task the next sibling of its parent; its visible later siblings become its children,
 * after its own. Refused for a collapsed task that would adopt siblings, unless the caller (the
 * join of "deleteRow") treats it as expanded.
 */
export function outdent(
  list: TaskList,
  visible: TaskList,
  { taskId }: TaskIdPayload,
  treatAsExpanded = false,
): TaskList {
  const i = indexOfTask(list, taskId);
  const vi = indexOfTask(visible, taskId);
  const task = list[i];
  if (task === undefined || vi < 0 || task.depth === 0) return list;
  const parentIndex = findParentIndex(list, i - 1, task.depth);
  const parent = list[parentIndex];
  if (parent === undefined) return list;

  const parentEnd = subtreeEnd(list, parentIndex, parent.depth);
  const parentNext = list[findSiblingForward(list, parentEnd + 1, parent.depth, parent.parent_id)];
  const position = keyBetween(parent.position, parentNext?.position);

  const visibleLaterSiblings = new Set<string>();
  for (let k = vi + 1; k < visible.length; k++) {
    const later = visible[k];
    if (later === undefined || later.depth < task.depth) break;
    if (later.depth === task.depth && later.parent_id === task.parent_id) visibleLaterSiblings.add(later.id);
  }
  if (task.collapsed && !treatAsExpanded && visibleLaterSiblings.size > 0) return list;

  // The blocks after the task's own, up to the end of the parent's: visible siblings are
  // adopted, hidden ones are left with the old parent.
  const end = subtreeEnd(list, i, task.depth);
  const left: Task[] = [];
  const adopted: Task[] = [];
  let adoptedKey: string | undefined;
  for (let start = end + 1; start <= parentEnd;) {
    const first = list[start] as Task;
    const blockEnd = subtreeEnd(list, start, first.depth);
    const adopt = visibleLaterSiblings.has(first.id);
    if (adopt) adoptedKey ??= first.position;
    for (let k = start; k <= blockEnd; k++) {
      const t = list[k] as Task;
      if (!adopt) left.push(t);
      else adopted.push(k === start ? { ...t, parent_id: task.id } : t);
    }
    start = blockEnd + 1;
  }

  // The task's own children are re-keyed to sort before the adopted ones.
  let childKey: string | null = null;
  const block = list.slice(i, end + 1).map((t, k) => {
    if (k === 0) return { ...t, depth: t.depth - 1, parent_id: parent.parent_id, position };
    if (adoptedKey !== undefined && t.parent_id === task.id) {
      childKey = keyBetween(childKey, adoptedKey);
      return { ...t, depth: t.depth - 1, position: childKey };
    }
    return { ...t, depth: t.depth - 1 };
  });
  return replaceStretch(list, i, parentEnd + 1, [...left, ...block, ...adopted]);
}
