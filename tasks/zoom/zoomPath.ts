import { indexOfTask } from "../queries";
import type { TaskList } from "../task";

export interface Crumb {
  /** null for the whole list. */
  readonly taskId: string | null;
  readonly title: string;
}

export const HOME_TITLE = "ホーム";

/**
 * The breadcrumb above a zoomed list: the whole list first, then the zoomed task's ancestors
 * from the top level down (the zoomed task itself heads the list). Empty without a zoom.
 */
export function zoomPath(list: TaskList, zoomedTaskId: string | null): Crumb[] {
  if (zoomedTaskId === null) return [];
  const i = indexOfTask(list, zoomedTaskId);
  const root = list[i];
  if (root === undefined) return [];
  const ancestors: Crumb[] = [];
  // In the flattened list the nearest shallower task above is the parent.
  let depth = root.depth;
  for (let k = i - 1; k >= 0 && depth > 0; k--) {
    const task = list[k];
    if (task === undefined || task.depth >= depth) continue;
    ancestors.push({ taskId: task.id, title: task.title });
    depth = task.depth;
  }
  return [{ taskId: null, title: HOME_TITLE }, ...ancestors.reverse()];
}

/** Where zooming out one level goes: the zoomed task's parent, or the whole list. */
export function zoomOutTarget(list: TaskList, zoomedTaskId: string | null): string | null {
  if (zoomedTaskId === null) return null;
  return list[indexOfTask(list, zoomedTaskId)]?.parent_id ?? null;
}
