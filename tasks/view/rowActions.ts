import type { TaskStore } from "../taskStore";
import type { FocusTask } from "./focusTask";
import type { TitleKeyEvent } from "./titleKeyHandler";

/** What every row may do, made once per list so that rows redraw only when their own task changes. */
export interface RowActions {
  dispatch: TaskStore["dispatch"];
  pressKey: (taskId: string, title: HTMLElement, event: TitleKeyEvent) => void;
  focusTask: FocusTask;
}
