import { keyBetween } from "../orderKey";
import { findSiblingBackward, indexOfTask, subtreeEnd } from "../queries";
import type { Task, TaskList } from "../task";
import { joinPieces } from "./listEdit";

export interface DropRowPayload {
  taskId: string;
  /** The new parent; null for the top level. */
  parentId: string | null;
  /** The sibling the task lands right after; null for the first place under the parent. */
  afterId: string | null;
}

/**
 * Moves the task with its whole block (collapsed or not) under a new parent, right after the
 * given sibling, keyed against all siblings, hidden ones too. Refused, with the very same list,
 * when the place is inside the task's own block, when the sibling is not a child of the parent,
 * and when the task already sits there.
 */
export function dropRow(list: TaskList, { taskId, parentId, afterId }: DropRowPayload): TaskList {
  const i = indexOfTask(list, taskId);
  const task = list[i];
  if (task === undefined) return list;
  const end = subtreeEnd(list, i, task.depth);
  const inBlock = (k: number) => k >= i && k <= end;

  const p = parentId === null ? -1 : indexOfTask(list, parentId);
  const parent = list[p];
  if (parentId !== null && (parent === undefined || inBlock(p))) return list;
  const a = afterId === null ? -1 : indexOfTask(list, afterId);
  const after = list[a];
  if (afterId !== null && (after === undefined || inBlock(a) || after.parent_id !== parentId)) return list;

  const previous = list[findSiblingBackward(list, i - 1, task.depth, task.parent_id)];
  if (parentId === task.parent_id && (previous?.id ?? null) === afterId) return list;

  const rest = joinPieces(list.slice(0, i), list.slice(end + 1));
  const depth = parent === undefined ? 0 : parent.depth + 1;
  // The block goes after the sibling's own block, or straight below the parent.
  let at = 0;
  if (after !== undefined) {
    const ra = indexOfTask(rest, after.id);
    at = subtreeEnd(rest, ra, after.depth) + 1;
  } else if (parent !== undefined) {
    at = indexOfTask(rest, parent.id) + 1;
  }
  const next = rest[at]?.parent_id === parentId && rest[at]?.depth === depth ? rest[at] : undefined;
  const position = keyBetween(after?.position, next?.position);
  const shift = depth - task.depth;
  const block = list
    .slice(i, end + 1)
    .map((t, k): Task => (k === 0 ? { ...t, parent_id: parentId, position, depth } : { ...t, depth: t.depth + shift }));
  return joinPieces(rest.slice(0, at), block, rest.slice(at));
}
