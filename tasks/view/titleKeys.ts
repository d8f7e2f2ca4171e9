// What the keys do in a title, as a table: the key name (see keyName), the condition under
// which the key acts, the action it dispatches and where the caret goes afterwards.
import type { TaskAction } from "../actions/applyAction";
import type { Task } from "../task";
import type { Caret, EditSource } from "../undo/stepShape";
import type { FocusTask } from "./focusTask";
import type { TaskTimerLink } from "./taskTimerLink";

/** What a key handler knows of the row and its neighbours at the moment of the press. */
export interface TitleKeyContext {
  /** The row's task as the store holds it. */
  task: Task;
  /** The title as shown. */
  text: string;
  /** The caret offset, or null when the title holds no caret. */
  offset: number | null;
  selected: boolean;
  /** The visible rows just above and below, read before any action. */
  above: Task | undefined;
  below: Task | undefined;
  timer: TaskTimerLink;
  /**
   * Dispatches with the caret of the press; `source` "followUp" makes the action part of the
   * key's earlier one in the undo history. The list is redrawn before it returns, so the caret
   * can go to its place at once, before the frame that shows the change.
   */
  dispatch: (action: TaskAction, source?: EditSource, caretAfter?: Caret) => { updated: boolean };
  focusTask: FocusTask;
  /** Gives the title its focus and caret back if the redraw took them, and keeps it in view. */
  keepCaret: () => void;
  /** Shows only this task's branch. */
  zoomIn: () => void;
  /** Shows one level more around the zoomed branch. */
  zoomOut: () => void;
}

export interface TitleKey {
  /** Without a condition the key always acts. */
  when?: (c: TitleKeyContext) => boolean;
  /** When the condition is not met: "edit" leaves the normal editing behaviour, "ignore" does nothing at all. */
  otherwise?: "edit" | "ignore";
  run: (c: TitleKeyContext) => void;
}

const doingTask = (c: TitleKeyContext) => c.timer.getState().doingTask ?? null;
const atStart = (c: TitleKeyContext) => !c.selected && c.offset === 0;
const atEnd = (c: TitleKeyContext) => !c.selected && c.offset === c.text.length;

function copyRow(c: TitleKeyContext, direction: "before" | "after") {
  const offset = c.offset ?? 0;
  c.dispatch({
    type: "addRow",
    payload: { targetId: c.task.id, title: c.task.title, direction },
  });
  c.focusTask(c.task.id, direction === "before" ? "up" : "down", offset);
}

function dispatchInPlace(c: TitleKeyContext, action: TaskAction) {
  if (c.dispatch(action).updated) c.keepCaret();
}

export const TITLE_KEYS: Readonly<Record<string, TitleKey>> = {
  Enter: {
    when: (c) => c.offset !== null,
    otherwise: "ignore",
    run(c) {
      const offset = c.offset ?? 0;
      const rest = c.text.slice(offset);
      c.dispatch(
        rest === ""
          ? {
              type: "addRow",
              payload: { targetId: c.task.id, title: "", direction: "after" },
            }
          : {
              type: "splitRow",
              payload: {
                targetId: c.task.id,
                updatedTitle: c.text.slice(0, offset),
                addedTitle: rest,
                direction: "after",
              },
            },
      );
      c.focusTask(c.task.id, "down", -Infinity);
    },
  },
  "Ctrl+Enter": {
    when: (c) => c.text.trim() !== "",
    otherwise: "ignore",
    run(c) {
      const doing = doingTask(c);
      if (doing === null || doing.id === c.task.id) c.timer.start({ id: c.task.id, title: c.task.title });
    },
  },
  "Alt+Enter": {
    run(c) {
      dispatchInPlace(c, {
        type: "setDone",
        payload: { taskId: c.task.id, done: !c.task.done },
      });
    },
  },
  Backspace: {
    when: atStart,
    run(c) {
      const { above } = c;
      const joinAt = above?.title.length ?? 0;
      const { updated } = c.dispatch({
        type: "deleteRow",
        payload: {
          taskId: c.task.id,
          direction: "before",
          doingTaskId: doingTask(c)?.id,
        },
      });
      if (updated && above !== undefined) c.focusTask(above.id, "none", joinAt);
    },
  },
  Delete: {
    when: atEnd,
    run(c) {
      const joinAt = c.text.length;
      c.dispatch({
        type: "deleteRow",
        payload: {
          taskId: c.task.id,
          direction: "after",
          doingTaskId: doingTask(c)?.id,
        },
      });
      c.focusTask(c.task.id, "none", joinAt);
    },
  },
  "Shift+Delete": {
    when: (c) => !c.selected,
    run(c) {
      const { above, below } = c;
      const doing = doingTask(c);
      c.dispatch({
        type: "updateTitle",
        payload: { taskId: c.task.id, newTitle: "" },
      });
      if (above === undefined || doing?.id === c.task.id) return;
      // Where the caret goes below, for redo to put it there again.
      const caretAfter = below !== undefined ? { taskId: below.id, offset: 0 } : { taskId: above.id, offset: null };
      const { updated } = c.dispatch(
        {
          type: "deleteRow",
          payload: {
            taskId: c.task.id,
            direction: "before",
            doingTaskId: doing?.id,
          },
        },
        "followUp",
        caretAfter,
      );
      if (!updated) return;
      if (below !== undefined) c.focusTask(below.id, "none", 0);
      else c.focusTask(above.id, "none", Infinity);
    },
  },
  Tab: {
    run(c) {
      dispatchInPlace(c, { type: "indent", payload: { taskId: c.task.id } });
    },
  },
  "Shift+Tab": {
    run(c) {
      dispatchInPlace(c, { type: "outdent", payload: { taskId: c.task.id } });
    },
  },
  ArrowUp: {
    run(c) {
      c.focusTask(c.task.id, "up", c.offset ?? 0);
    },
  },
  ArrowDown: {
    run(c) {
      c.focusTask(c.task.id, "down", c.offset ?? 0);
    },
  },
  "Alt+ArrowUp": {
    run(c) {
      dispatchInPlace(c, {
        type: "move",
        payload: { taskId: c.task.id, direction: "up" },
      });
    },
  },
  "Alt+ArrowDown": {
    run(c) {
      dispatchInPlace(c, {
        type: "move",
        payload: { taskId: c.task.id, direction: "down" },
      });
    },
  },
  "Alt+Shift+ArrowUp": {
    run(c) {
      copyRow(c, "before");
    },
  },
  "Alt+Shift+ArrowDown": {
    run(c) {
      copyRow(c, "after");
    },
  },
  ArrowLeft: {
    when: (c) => c.offset === 0,
    run(c) {
      c.focusTask(c.task.id, "up", Infinity);
    },
  },
  ArrowRight: {
    when: (c) => c.offset === c.text.length,
    run(c) {
      c.focusTask(c.task.id, "down", -Infinity);
    },
  },
  "Alt+ArrowRight": {
    run(c) {
      c.zoomIn();
      c.keepCaret();
    },
  },
  "Alt+ArrowLeft": {
    run(c) {
      c.zoomOut();
      c.keepCaret();
    },
  },
  "Ctrl+T": {
    run(c) {
      dispatchInPlace(c, {
        type: "toggleToday",
        payload: { taskId: c.task.id },
      });
    },
  },
};
