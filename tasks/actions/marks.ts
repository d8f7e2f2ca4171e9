// The stored marks (done, today) and the collapsed view flag of one task. None spreads to
// parents or children.
import { hasFirstChild, indexOfTask } from "../queries";
import { currentTimestamp, type TaskList } from "../task";
import type { TaskIdPayload } from "./indent";
import { updateAt } from "./listEdit";

export interface SetDonePayload {
  taskId: string;
  done: boolean;
}

/** Done gets the current time (again, if already done); not done clears it. */
export function setDone(list: TaskList, { taskId, done }: SetDonePayload): TaskList {
  return updateAt(list, indexOfTask(list, taskId), { done, done_at: done ? currentTimestamp() : null });
}

export function toggleToday(list: TaskList, { taskId }: TaskIdPayload): TaskList {
  const i = indexOfTask(list, taskId);
  const task = list[i];
  return task === undefined ? list : updateAt(list, i, { today: !task.today });
}

/** Only a task with children can be collapsed. */
export function toggleCollapse(list: TaskList, { taskId }: TaskIdPayload): TaskList {
  if (!hasFirstChild(list, taskId)) return list;
  const i = indexOfTask(list, taskId);
  return updateAt(list, i, { collapsed: !(list[i]?.collapsed ?? false) });
}
