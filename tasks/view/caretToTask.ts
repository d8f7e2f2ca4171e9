// Where the caret goes when the list is told to show a task: after an undo or redo, and when a
// search result is chosen. Both go through the store, which opens the way to the task, then
// put the caret in its row once the list has been redrawn.
import type { TaskStore } from "../taskStore";
import type { Caret } from "../undo/stepShape";
import type { FocusTask } from "./focusTask";

export type NextFrame = (run: () => void) => void;

/** Once the list is redrawn, the caret in the task's row, drawn and scrolled into view, at the offset (null: the end). */
export function caretAfterRedraw(caret: Caret, focusTask: FocusTask, nextFrame: NextFrame): void {
  nextFrame(() => {
    focusTask(caret.taskId, "none", caret.offset ?? Infinity);
  });
}

/** Shows the task wherever it is (ancestors opened, hidden rows shown) and puts the caret there. */
export function goToTask(store: Pick<TaskStore, "reveal">, caret: Caret, focusTask: FocusTask, nextFrame: NextFrame): void {
  if (store.reveal(caret.taskId)) caretAfterRedraw(caret, focusTask, nextFrame);
}
