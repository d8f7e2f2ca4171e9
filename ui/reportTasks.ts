import type { TaskChoice, TaskChoices } from "../reports/taskChoices";
import type { TaskList } from "../tasks/task";

// The task list as the reports ask for it: each task's titles from the top of the outline down.
// The paths are worked out once per list; the list is a value, so its identity tells a change.
export function reportTasks(taskList: () => TaskList): TaskChoices {
  let seen: TaskList | null = null;
  let paths = new Map<string, TaskChoice>();
  const current = () => {
    const list = taskList();
    if (list !== seen) {
      seen = list;
      paths = new Map();
      // The flattened list puts every parent before its children.
      for (const task of list) {
        const parent = task.parent_id === null ? undefined : paths.get(task.parent_id);
        paths.set(task.id, { id: task.id, path: [...(parent?.path ?? []), task.title] });
      }
    }
    return paths;
  };
  return {
    pathOf: (taskId) => current().get(taskId)?.path,
    list: () => [...current().values()],
  };
}
