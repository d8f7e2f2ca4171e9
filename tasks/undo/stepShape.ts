// Which changes make one step of the undo history, and where the caret stood just before and
// just after each: pure rules over the action and the lists, kept apart so they read as a table.
import type { TaskAction } from "../actions/applyAction";
import { indexOfTask } from "../queries";
import type { Task, TaskList } from "../task";
import type { RowChange } from "./rowChanges";

/** A caret in a task's title; a null offset stands for the end of the title. */
export interface Caret {
  readonly taskId: string;
  readonly offset: number | null;
}

/**
 * How a change came about, as far as grouping is concerned: "followUp" is the second half of
 * one key's work (clearing a title, then joining its row away), which belongs to the same step.
 */
export type EditSource = "typing" | "composition" | "command" | "followUp";

/** One change as the history sees it when deciding whether it continues the step before. */
export interface Edit {
  readonly source: EditSource;
  readonly taskId: string | null;
  /** Milliseconds on any steady clock. */
  readonly at: number;
  readonly caretBefore: Caret | null;
  readonly caretAfter: Caret | null;
}

/** A pause this long in typing starts a new step. */
export const TYPING_PAUSE_MS = 1_000;

const sameCaret = (a: Caret | null, b: Caret | null) =>
  a !== null && b !== null && a.taskId === b.taskId && a.offset === b.offset;

/**
 * Whether `next` joins the step that `last` (the newest change of the newest step) belongs to:
 * only typing in the same title, without a pause, carrying on where the caret was left. An input
 * method's composition is a step of its own, and so is every command.
 */
export function continuesStep(last: Edit | undefined, next: Edit): boolean {
  if (last === undefined) return false;
  if (next.source === "followUp") return true;
  return (
    last.source === "typing" &&
    next.source === "typing" &&
    last.taskId === next.taskId &&
    next.at - last.at < TYPING_PAUSE_MS &&
    sameCaret(last.caretAfter, next.caretBefore)
  );
}

/**
 * Where the caret stood before and after a title changed from `from` to `to` by typing: the
 * changed stretch is what lies between the common start and the common end, and the caret sat
 * at the end of the old stretch and ends at the end of the new one.
 */
export function titleEditCarets(from: string, to: string): { before: number; after: number } {
  let start = 0;
  const shorter = Math.min(from.length, to.length);
  while (start < shorter && from.charCodeAt(start) === to.charCodeAt(start)) start++;
  let end = 0;
  while (end < shorter - start && from.charCodeAt(from.length - 1 - end) === to.charCodeAt(to.length - 1 - end)) end++;
  return { before: from.length - end, after: to.length - end };
}

const taskIn = (list: TaskList, id: string): Task | undefined => list[indexOfTask(list, id)];

/**
 * The carets around an action that changed `changes`: `offset` is where the caret was in the
 * action's own row just before it (null when no title held the caret, as for the timer's done).
 * Undo puts the caret back at the first, redo at the second.
 */
export function actionCarets(
  action: TaskAction,
  offset: number | null,
  before: { list: TaskList; visible: TaskList },
  changes: readonly RowChange[],
): { caretBefore: Caret | null; caretAfter: Caret | null } {
  switch (action.type) {
    case "updateTitle": {
      const { taskId } = action.payload;
      const change = changes.find((c) => c.id === taskId);
      const from = change?.before?.title ?? "";
      const to = change?.after?.title ?? "";
      const carets = titleEditCarets(from, to);
      // Typing shows where it happened by what changed; a key that rewrites the title says where the caret was.
      return {
        caretBefore: { taskId, offset: offset ?? carets.before },
        caretAfter: { taskId, offset: carets.after },
      };
    }
    case "splitRow":
    case "addRow": {
      const { targetId } = action.payload;
      const added = changes.find((c) => c.before === null)?.after ?? undefined;
      const caretBefore = {
        taskId: targetId,
        offset: action.type === "splitRow" ? action.payload.updatedTitle.length : offset,
      };
      if (added === undefined) return { caretBefore, caretAfter: caretBefore };
      // A split or a new empty row takes the caret to its start; a copy keeps the caret's column.
      const column = action.type === "splitRow" ? 0 : Math.min(offset ?? 0, added.title.length);
      return { caretBefore, caretAfter: { taskId: added.id, offset: column } };
    }
    case "deleteRow": {
      const { taskId, direction } = action.payload;
      const own = taskIn(before.list, taskId);
      const caretBefore = { taskId, offset: direction === "before" ? 0 : (own?.title.length ?? null) };
      // The row merged into is the one above for a join backwards, the row itself otherwise.
      const at = indexOfTask(before.visible, taskId);
      const merged = direction === "before" ? before.visible[at - 1] : own;
      if (merged === undefined) return { caretBefore, caretAfter: caretBefore };
      return { caretBefore, caretAfter: { taskId: merged.id, offset: merged.title.length } };
    }
    case "indent":
    case "outdent":
    case "move":
    case "dropRow":
    case "setDone":
    case "toggleToday":
    case "toggleCollapse": {
      const caret = { taskId: action.payload.taskId, offset };
      return { caretBefore: caret, caretAfter: caret };
    }
    default: {
      const taskId = action.payload?.taskId;
      const caret = taskId === undefined ? null : { taskId, offset };
      return { caretBefore: caret, caretAfter: caret };
    }
  }
}
