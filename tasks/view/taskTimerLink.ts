import type { Listener } from "../../foundation/store";

/**
 * What the task list needs from the task timer: which task it is running on, to mark that row
 * and keep it from being deleted, and a way to start it on a row (Ctrl+Enter).
 */
export interface TaskTimerLink {
  getState: () => { doingTask: { id?: string } | null };
  subscribe: (listener: Listener) => () => void;
  start: (task: { title: string; id?: string }) => void;
}

/** The id of the task the timer runs on, or null when it runs on none or on a title alone. */
export function doingTaskId(timer: TaskTimerLink): string | null {
  return timer.getState().doingTask?.id ?? null;
}
