import { indexOfTask } from "../queries";
import type { TaskList } from "../task";
import { wellFormedTitle } from "../titleText";
import { updateAt } from "./listEdit";

export interface UpdateTitlePayload {
  taskId: string;
  newTitle: string;
}

export function updateTitle(list: TaskList, { taskId, newTitle }: UpdateTitlePayload): TaskList {
  return updateAt(list, indexOfTask(list, taskId), {
    title: wellFormedTitle(newTitle),
  });
}
