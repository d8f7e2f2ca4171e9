// The flattened tree: built from the stored rows, its derived fields, and what the view shows.
import type { StoredTask } from "../foundation/records";
import type { Task, TaskList } from "./task";

const byPosition = (a: StoredTask, b: StoredTask) => (a.position < b.position ? -1 : a.position > b.position ? 1 : 0);

/**
 * The rows in display order: siblings by key (a stable sort, so equal keys keep the rows' order),
 * each task directly followed by its descendants. Rows whose parent is missing are never
 * reached, and neither are their descendants or parent loops.
 */
export function flattenTasks(
  rows: readonly StoredTask[],
  hiddenIds: ReadonlySet<string>,
  collapsedIds: ReadonlySet<string>,
): TaskList {
  const childrenOf = new Map<string | null, StoredTask[]>();
  for (const row of rows) {
    const siblings = childrenOf.get(row.parent_id);
    if (siblings === undefined) childrenOf.set(row.parent_id, [row]);
    else siblings.push(row);
  }
  for (const siblings of childrenOf.values()) siblings.sort(byPosition);

  const list: Task[] = [];
  // Walked with an explicit stack, so a deep tree cannot exhaust the call stack.
  const stack = [{ siblings: childrenOf.get(null) ?? [], next: 0, depth: 0 }];
  for (let level = stack.at(-1); level !== undefined; level = stack.at(-1)) {
    const row = level.siblings[level.next++];
    if (row === undefined) {
      stack.pop();
      continue;
    }
    list.push({
      id: row.id,
      parent_id: row.parent_id,
      position: row.position,
      title: row.title,
      done_at: row.done_at,
      today: row.today,
      created_at: row.created_at,
      updated_at: row.updated_at,
      depth: level.depth,
      collapsed: collapsedIds.has(row.id),
      done: row.done_at !== null,
      hidden: hiddenIds.has(row.id),
      hasChildren: false,
      hiddenChildCount: 0,
    });
    const children = childrenOf.get(row.id);
    if (children !== undefined) stack.push({ siblings: children, next: 0, depth: level.depth + 1 });
  }
  return refreshDerived(list);
}

/**
 * Recomputes hasChildren, hiddenChildCount and collapsed (only a task with children can be
 * collapsed). Tasks whose values stay keep their records; the same list comes back when none
 * changed. In a flattened list a task's children are the tasks one level down in its block,
 * so one pass counts them without looking anything up by id.
 */
export function refreshDerived(list: TaskList): TaskList {
  let refreshed: Task[] | undefined;
  // The tasks whose blocks are still open (the path from the top level to the current task),
  // each with its children counted so far; a task's counts are final when its block closes.
  const openIndex: number[] = [];
  const openChildren: number[] = [];
  const openHidden: number[] = [];
  const closeInnermost = () => {
    const k = openIndex.pop() as number;
    const childCount = openChildren.pop() as number;
    const hiddenChildCount = openHidden.pop() as number;
    const task = list[k] as Task;
    const hasChildren = childCount > 0;
    const collapsed = hasChildren && task.collapsed;
    if (
      hasChildren === task.hasChildren &&
      hiddenChildCount === task.hiddenChildCount &&
      collapsed === task.collapsed
    ) {
      return;
    }
    refreshed ??= list.slice();
    refreshed[k] = { ...task, hasChildren, hiddenChildCount, collapsed };
  };
  for (let k = 0; k < list.length; k++) {
    const task = list[k] as Task;
    while (openIndex.length > 0 && (list[openIndex.at(-1) as number] as Task).depth >= task.depth) closeInnermost();
    const top = openIndex.length - 1;
    if (top >= 0 && (list[openIndex[top] as number] as Task).id === task.parent_id) {
      openChildren[top] = (openChildren[top] as number) + 1;
      if (task.hidden) openHidden[top] = (openHidden[top] as number) + 1;
    }
    openIndex.push(k);
    openChildren.push(0);
    openHidden.push(0);
  }
  while (openIndex.length > 0) closeInnermost();
  return refreshed ?? list;
}

/** The rows the view shows: no hidden subtree, nothing below a collapsed task. */
export function visibleTasks(list: TaskList): TaskList {
  const visible: Task[] = [];
  let skipDeeperThan: number | undefined;
  for (const task of list) {
    if (skipDeeperThan !== undefined && task.depth > skipDeeperThan) continue;
    skipDeeperThan = undefined;
    if (task.hidden) {
      skipDeeperThan = task.depth;
      continue;
    }
    if (task.collapsed) skipDeeperThan = task.depth;
    visible.push(task);
  }
  return visible;
}

export interface VisibilityIds {
  hiddenTaskIds: string[];
  collapsedTaskIds: string[];
  hiddenRootCount: number;
}

export function visibilityIds(list: TaskList): VisibilityIds {
  const ids: VisibilityIds = { hiddenTaskIds: [], collapsedTaskIds: [], hiddenRootCount: 0 };
  for (const task of list) {
    if (task.collapsed) ids.collapsedTaskIds.push(task.id);
    if (task.hidden) {
      ids.hiddenTaskIds.push(task.id);
      if (task.parent_id === null) ids.hiddenRootCount++;
    }
  }
  return ids;
}
