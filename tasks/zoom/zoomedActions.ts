// Inside a zoom the branch's task is the top of the outline: nothing is added beside it, and
// nothing leaves the branch. The rows handed to the actions are the zoomed rows, which already
// keep moves, indents and joins inside; what they cannot see is settled here.
import { type TaskAction, applyAction } from "../actions/applyAction";
import { addFirstChild, splitRow } from "../actions/addRow";
import { indexOfTask } from "../queries";
import type { TaskList } from "../task";

/** Applies the action as the zoom into `zoomedTaskId` allows (any action without a zoom). */
export function applyActionInZoom(list: TaskList, rows: TaskList, zoomedTaskId: string | null, action: TaskAction): TaskList {
  if (zoomedTaskId === null) return applyAction(list, rows, action);
  switch (action.type) {
    case "addRow":
    case "splitRow": {
      const { targetId, direction } = action.payload;
      if (targetId !== zoomedTaskId) break;
      if (direction === "before") return list;
      // The next line of the top task is its first child.
      return action.type === "addRow"
        ? addFirstChild(list, action.payload)
        : splitRow(list, action.payload, addFirstChild);
    }
    case "outdent": {
      const { taskId } = action.payload;
      const task = list[indexOfTask(list, taskId)];
      if (taskId === zoomedTaskId || task?.parent_id === zoomedTaskId) return list;
      break;
    }
    case "dropRow": {
      const { taskId, parentId } = action.payload;
      if (taskId === zoomedTaskId || parentId === null) return list;
      break;
    }
    default:
      break;
  }
  return applyAction(list, rows, action);
}
