import { flushSync } from "react-dom";

import type { TaskAction } from "../actions/applyAction";
import type { TaskStore } from "../taskStore";
import { shownRows } from "../zoom/zoomedRows";
import type { Caret, EditSource } from "../undo/stepShape";
import { caretOffset, hasSelectedText, placeCaret } from "./caret";
import { createFocusTask, type FocusTask, type RevealRows, titleElementId } from "./focusTask";
import { keyName } from "./keyName";
import type { TaskTimerLink } from "./taskTimerLink";
import { TITLE_KEYS } from "./titleKeys";
import { undoKey, walkHistory } from "./undoKeys";

/** The key event as the handler uses it: its name parts and a way to stop the normal editing. */
export interface TitleKeyEvent {
  key: string;
  code: string;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  preventDefault: () => void;
}

export interface TitleKeyHandler {
  focusTask: FocusTask;
  /** Handles a key pressed in a task's title (never one that belongs to a composition). */
  press: (taskId: string, title: HTMLElement, event: TitleKeyEvent) => void;
}

const nextFrame = (run: () => void) => {
  requestAnimationFrame(run);
};

export function createTitleKeyHandler(
  store: TaskStore,
  timer: TaskTimerLink,
  document: Document,
  reveal: RevealRows,
): TitleKeyHandler {
  const focusTask = createFocusTask(() => shownRows(store.getState()), document, reveal);

  const keepCaret = (taskId: string, offset: number | null) => {
    reveal([taskId]);
    const title = document.getElementById(titleElementId(taskId));
    if (title === null) return;
    // A row that React moved to another place in the list has lost its caret on the way.
    if (document.activeElement !== title || caretOffset(title) !== offset) {
      title.focus({ preventScroll: true });
      placeCaret(title, offset ?? 0);
    }
    title.closest("[data-task-row]")?.scrollIntoView({ block: "nearest", inline: "nearest" });
  };

  return {
    focusTask,
    press(taskId, title, event) {
      // The title's own editing history must not run as well: the outline's history holds it.
      const walk = undoKey(event);
      if (walk !== undefined) {
        event.preventDefault();
        walkHistory(store, walk, focusTask, nextFrame);
        return;
      }
      const binding = TITLE_KEYS[keyName(event)];
      if (binding === undefined) return;
      const visible = shownRows(store.getState());
      const index = visible.findIndex((task) => task.id === taskId);
      const task = visible[index];
      if (task === undefined) return;
      const offset = caretOffset(title);
      const context = {
        task,
        text: title.textContent,
        offset,
        selected: hasSelectedText(title),
        above: visible[index - 1],
        below: visible[index + 1],
        timer,
        // Each change redraws the list before the key goes on, so that the caret moves within the
        // same task: left to the next frame, moving the focus would hold up that frame's paint.
        dispatch: (action: TaskAction, source?: EditSource, caretAfter?: Caret) =>
          flushSync(() => store.dispatch(action, { offset, source, caretAfter })),
        focusTask,
        keepCaret: () => {
          keepCaret(taskId, offset);
        },
        zoomIn: () => {
          flushSync(() => {
            store.zoomTo(taskId);
          });
        },
        zoomOut: () => {
          flushSync(store.zoomOut);
        },
      };
      if (binding.when !== undefined && !binding.when(context)) {
        if (binding.otherwise === "ignore") event.preventDefault();
        return;
      }
      event.preventDefault();
      binding.run(context);
    },
  };
}
