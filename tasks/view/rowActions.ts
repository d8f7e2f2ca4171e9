import type { MouseEvent } from "react";

import type { TaskStore } from "../taskStore";
import type { FocusTask } from "./focusTask";
import type { TitleKeyEvent } from "./titleKeyHandler";

/** What every row may do, made once per list so that rows redraw only when their own task changes. */
export interface RowActions {
  dispatch: TaskStore["dispatch"];
  pressKey: (taskId: string, title: HTMLElement, event: TitleKeyEvent) => void;
  focusTask: FocusTask;
  /** Shows only the task's branch. */
  zoomTo: (taskId: string) => void;
  /** A press on the row's bullet: a drag of the row if the pointer moves, else a zoom. */
  pressBullet: (taskId: string, event: MouseEvent) => void;
}
