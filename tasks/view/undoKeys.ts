// The keys that walk the undo history, in a title and anywhere else in the main view, and where
// they leave the caret: in the row of the step, made visible, where the caret stood just before
// the change (undo) or just after it (redo).
import type { TaskStore } from "../taskStore";
import { caretAfterRedraw, type NextFrame } from "./caretToTask";
import type { FocusTask } from "./focusTask";
import { keyName, type KeyPress } from "./keyName";

export const UNDO_KEYS: Readonly<Record<string, "undo" | "redo">> = {
  "Ctrl+Z": "undo",
  "Ctrl+Shift+Z": "redo",
  "Ctrl+Y": "redo",
};

/** Whether the press undoes or redoes, if it does either. */
export function undoKey(press: KeyPress): "undo" | "redo" | undefined {
  return UNDO_KEYS[keyName(press)];
}

/** Undoes or redoes one step and, once the list is redrawn, puts the caret back. */
export function walkHistory(
  store: Pick<TaskStore, "undo" | "redo">,
  which: "undo" | "redo",
  focusTask: FocusTask,
  nextFrame: NextFrame,
): void {
  const walked = which === "undo" ? store.undo() : store.redo();
  const caret = walked?.caret;
  if (caret === undefined || caret === null) return;
  caretAfterRedraw(caret, focusTask, nextFrame);
}
