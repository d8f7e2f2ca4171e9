import { noteThrough } from "../changedWindow";
import { keyBetween } from "../orderKey";
import { findSiblingBackward, findSiblingForward, indexOfTask, subtreeEnd } from "../queries";
import { createTask, type TaskList } from "../task";
import { splitTitle, wellFormedTitle } from "../titleText";
import { replaceStretch } from "./listEdit";
import { updateTitle } from "./updateTitle";

export type RowDirection = "before" | "after";

export interface AddRowPayload {
  targetId: string;
  title: string;
  direction: RowDirection;
}

export interface SplitRowPayload {
  targetId: string;
  updatedTitle: string;
  addedTitle: string;
  direction: RowDirection;
}

/** A new sibling just before or after the target, keyed against all siblings, hidden ones too. */
export function addRow(list: TaskList, { targetId, title, direction }: AddRowPayload): TaskList {
  const i = indexOfTask(list, targetId);
  const target = list[i];
  if (target === undefined) {
    console.warn("Target task not found for addRow:", targetId);
    return list;
  }
  const end = subtreeEnd(list, i, target.depth);
  const position =
    direction === "before"
      ? keyBetween(list[findSiblingBackward(list, i - 1, target.depth, target.parent_id)]?.position, target.position)
      : keyBetween(target.position, list[findSiblingForward(list, end + 1, target.depth, target.parent_id)]?.position);
  const added = createTask({
    parent_id: target.parent_id,
    position,
    title: wellFormedTitle(title),
    depth: target.depth,
  });

  if (direction === "before") return replaceStretch(list, i, i, [added]);
  // Below a collapsed task the new row goes after the hidden children, which stay where they are.
  if (target.collapsed) return replaceStretch(list, end + 1, end + 1, [added]);
  // Otherwise it goes straight below the task, as the next line of an outline, and takes over
  // the task's children.
  const children = list
    .slice(i + 1, end + 1)
    .map((task) => (task.parent_id === target.id ? { ...task, parent_id: added.id } : task));
  return replaceStretch(list, i + 1, end + 1, [added, ...children]);
}

/** A new first child of the target, keyed before all its children, hidden ones too. */
export function addFirstChild(list: TaskList, { targetId, title }: Omit<AddRowPayload, "direction">): TaskList {
  const i = indexOfTask(list, targetId);
  const target = list[i];
  if (target === undefined) return list;
  const firstChild = list[i + 1]?.parent_id === targetId ? list[i + 1] : undefined;
  const added = createTask({
    parent_id: targetId,
    position: keyBetween(null, firstChild?.position),
    title: wellFormedTitle(title),
    depth: target.depth + 1,
  });
  // A collapsed target opens, or the new row would be out of sight.
  const opened = target.collapsed ? { ...target, collapsed: false } : target;
  return replaceStretch(list, i, i + 1, [opened, added]);
}

/**
 * Breaks a title in two: the target keeps the first part, a new row gets the rest. A cut that
 * falls inside a character (between the halves of an emoji, before a combining mark) moves back
 * to that character's start, so the whole character goes to the new row, which `add` places.
 */
export function splitRow(
  list: TaskList,
  { targetId, updatedTitle, addedTitle, direction }: SplitRowPayload,
  add: (list: TaskList, payload: AddRowPayload) => TaskList = addRow,
): TaskList {
  const [kept, added] = splitTitle(wellFormedTitle(updatedTitle + addedTitle), updatedTitle.length);
  const retitled = updateTitle(list, { taskId: targetId, newTitle: kept });
  const split = add(retitled, { targetId, title: added, direction });
  noteThrough(list, retitled, split);
  return split;
}
