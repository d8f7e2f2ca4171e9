import { indexOfTask } from "../queries";
import type { TaskList } from "../task";
import { placeCaret } from "./caret";

export type FocusDirection = "up" | "down" | "none";

/** Moves the caret to a row: the row above, below, or the row itself, at a caret offset that may be ±Infinity. */
export type FocusTask = (id: string, direction: FocusDirection, offset: number) => void;

// Each level of indentation shifts a title by about four characters, so moving the caret by
// that many per level keeps it near the same place on the screen.
const CHARACTERS_PER_LEVEL = 4;

/** The caret offset in the target title for a caret at `offset` in the source row. */
export function targetOffset(offset: number, sourceDepth: number, targetDepth: number, titleLength: number): number {
  return Math.min(Math.max(0, offset + (sourceDepth - targetDepth) * CHARACTERS_PER_LEVEL), titleLength);
}

/** Puts the rows of these tasks into the page at once, when the list draws only some of its rows. */
export type RevealRows = (taskIds: readonly string[]) => void;

export const titleElementId = (taskId: string) => `task-${taskId}`;

/**
 * focusTask over the rows on screen. The visible list is read when it runs, so a caret placed
 * after an action lands on the list as it is now.
 */
export function createFocusTask(visibleTasks: () => TaskList, document: Document, reveal: RevealRows): FocusTask {
  const titleOf = (id: string) => document.getElementById(titleElementId(id));
  return (id, direction, offset) => {
    const visible = visibleTasks();
    const index = indexOfTask(visible, id);
    const source = visible[index];
    if (source === undefined) return;
    const target = visible[direction === "up" ? index - 1 : direction === "down" ? index + 1 : index];
    reveal(target === undefined ? [id] : [id, target.id]);
    const own = titleOf(id);
    if (own === null) return;
    const title = target === undefined ? null : titleOf(target.id);
    if (target === undefined || title === null) {
      // Nowhere to go: the caret goes to the start (up) or the end (down) of its own title.
      own.focus({ preventScroll: true });
      placeCaret(own, direction === "up" ? 0 : Infinity);
      return;
    }
    title.focus({ preventScroll: true });
    placeCaret(title, targetOffset(offset, source.depth, target.depth, title.textContent.length));
    title.closest("[data-task-row]")?.scrollIntoView({ block: "nearest", inline: "nearest" });
  };
}
