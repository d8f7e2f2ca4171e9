import type { Task } from "../task";

/** Whether the row of the task is followed by the marker of its hidden children. */
export const showsHiddenChildMarker = (task: Task) => !task.collapsed && task.hiddenChildCount > 0;
