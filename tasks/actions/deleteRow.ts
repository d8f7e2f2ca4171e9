import { keyBetween } from "../orderKey";
import { findAtOrAboveBackward, indexOfTask, subtreeEnd } from "../queries";
import type { Task, TaskList } from "../task";
import { joinPieces } from "./listEdit";
import { outdent } from "./outdent";

export interface DeleteRowPayload {
  taskId: string;
  direction: "before" | "after";
  /** The task the timer runs on; it is never deleted. */
  doingTaskId?: string | null;
}

/**
 * Joins two neighbouring visible rows as an editor joins lines: the lower row is deleted and its
 * title appended to the upper one. Its children move to a remaining task, never left orphaned.
 */
export function deleteRow(
  list: TaskList,
  visible: TaskList,
  { taskId, direction, doingTaskId }: DeleteRowPayload,
): TaskList {
  const vi = indexOfTask(visible, taskId);
  if (vi < 0) return list;
  const [upper, lower] = direction === "before" ? [visible[vi - 1], visible[vi]] : [visible[vi], visible[vi + 1]];
  if (upper === undefined || lower === undefined || lower.id === doingTaskId) return list;
  const deletedIndex = indexOfTask(list, lower.id);
  const keptIndex = indexOfTask(list, upper.id);
  const deleted = list[deletedIndex];
  const kept = list[keptIndex];
  if (deleted === undefined || kept === undefined) return list;
  const hasChildren = (list[deletedIndex + 1]?.depth ?? -1) > deleted.depth;
  if (kept.collapsed && hasChildren) return list;
  if (kept.depth < deleted.depth && hasChildren) return joinIntoParent(list, visible, deleted, kept);
  return joinIntoRowAbove(list, deletedIndex, keptIndex);
}

// Children handed to a new parent after its existing children get keys after the last of them.
function keyedAfter(last: string | undefined): () => string {
  let key = last;
  return () => (key = keyBetween(key, null));
}

// The deleted task is the first visible child of the kept one: outdent it first, so that its
// visible later siblings become its children, then hand all of them to the kept task.
function joinIntoParent(list: TaskList, visible: TaskList, deleted: Task, kept: Task): TaskList {
  const outdented = outdent(list, visible, { taskId: deleted.id }, true);
  const deletedIndex = indexOfTask(outdented, deleted.id);
  const keptIndex = indexOfTask(outdented, kept.id);
  const without = joinPieces(outdented.slice(0, deletedIndex), outdented.slice(deletedIndex + 1));
  const keptEnd = subtreeEnd(without, keptIndex, kept.depth);
  let lastChild: string | undefined;
  for (let k = keptIndex + 1; k <= keptEnd; k++) {
    const t = without[k] as Task;
    if (t.parent_id === kept.id) lastChild = t.position;
  }
  const nextKey = lastChild === undefined ? undefined : keyedAfter(lastChild);
  return without.map((t, k) => {
    if (k === keptIndex) return { ...t, title: t.title + deleted.title };
    if (t.parent_id !== deleted.id) return t;
    return nextKey === undefined ? { ...t, parent_id: kept.id } : { ...t, parent_id: kept.id, position: nextKey() };
  });
}

function joinIntoRowAbove(list: TaskList, deletedIndex: number, keptIndex: number): TaskList {
  const deleted = list[deletedIndex] as Task;
  const kept = list[keptIndex] as Task;
  const without = joinPieces(list.slice(0, deletedIndex), list.slice(deletedIndex + 1));
  without[keptIndex] = { ...kept, title: kept.title + deleted.title };
  const runEnd = subtreeEnd(list, deletedIndex, deleted.depth);
  if (runEnd === deletedIndex) return without;

  // The children go to the nearest task at or above the kept row at the deleted task's depth:
  // the kept row itself, or the previous sibling whose block holds it.
  const parentIndex = findAtOrAboveBackward(without, keptIndex, deleted.depth);
  const parent = without[parentIndex];
  if (parent === undefined) {
    console.warn("New parent not found for deleteRow:", deleted.id);
    return list;
  }
  let lastChild: string | undefined;
  for (let k = deletedIndex - 1; k > parentIndex && lastChild === undefined; k--) {
    if (without[k]?.parent_id === parent.id) lastChild = without[k]?.position;
  }
  const nextKey = keyedAfter(lastChild);
  // In `without` the deleted task's descendants start where it stood.
  const run = without
    .slice(deletedIndex, runEnd)
    .map((t) => (t.parent_id === deleted.id ? { ...t, parent_id: parent.id, position: nextKey() } : t));
  const rest = joinPieces(without.slice(0, deletedIndex), without.slice(runEnd));
  const parentEnd = subtreeEnd(rest, parentIndex, parent.depth);
  return joinPieces(rest.slice(0, parentEnd + 1), run, rest.slice(parentEnd + 1));
}
