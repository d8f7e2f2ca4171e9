// View filters over a scope: a task's descendants, or the whole list when no task is named.
// Only "showHiddenChildren" ever makes a task visible again.
import { childScope } from "../queries";
import type { Task, TaskList } from "../task";

export interface ScopePayload {
  taskId?: string;
}

export interface ShowHiddenPayload extends ScopePayload {
  /** How many hidden children to show; all when absent. */
  limit?: number;
}

// The list with `hidden` set on the tasks that `pick` chooses, or the same list if none changes.
function withHidden(
  list: TaskList,
  start: number,
  end: number,
  hidden: boolean,
  pick: (task: Task, k: number) => boolean,
) {
  let changed: Task[] | undefined;
  for (let k = start; k < end; k++) {
    const task = list[k] as Task;
    if (task.hidden === hidden || !pick(task, k)) continue;
    changed ??= list.slice();
    changed[k] = { ...task, hidden };
  }
  return changed ?? list;
}

/** Hides every task in the scope that is not for today, has no today descendant and is not inside a today subtree. */
export function narrowDescendantsToToday(list: TaskList, payload?: ScopePayload): TaskList {
  const scope = childScope(list, payload?.taskId);
  if (scope === undefined) return list;
  const { start, end } = scope;

  // Every task on the path to a today task is kept. Once an ancestor on the stack is marked,
  // all below it already are.
  const leadsToToday = new Uint8Array(end - start);
  const ancestors: number[] = [];
  for (let k = start; k < end; k++) {
    const task = list[k] as Task;
    while (ancestors.length > 0 && (list[ancestors.at(-1) as number] as Task).depth >= task.depth) ancestors.pop();
    if (task.today) {
      for (let a = ancestors.length - 1; a >= 0 && leadsToToday[(ancestors[a] as number) - start] === 0; a--) {
        leadsToToday[(ancestors[a] as number) - start] = 1;
      }
    }
    ancestors.push(k);
  }

  const keep = new Uint8Array(end - start);
  let todayDepth: number | undefined;
  for (let k = start; k < end; k++) {
    const task = list[k] as Task;
    if (todayDepth !== undefined && task.depth <= todayDepth) todayDepth = undefined;
    const insideToday = todayDepth !== undefined;
    if (task.today && !insideToday) todayDepth = task.depth;
    keep[k - start] = leadsToToday[k - start] === 1 || task.today || insideToday ? 1 : 0;
  }
  return withHidden(list, start, end, true, (_, k) => keep[k - start] === 0);
}

/** Hides the done direct children of the scope; deeper done tasks are left alone. */
export function hideDoneChildren(list: TaskList, payload?: ScopePayload): TaskList {
  const scope = childScope(list, payload?.taskId);
  if (scope === undefined) return list;
  return withHidden(list, scope.start, scope.end, true, (task) => task.parent_id === scope.parentId && task.done);
}

/** Shows hidden direct children of the scope in list order, up to the limit; hidden grandchildren stay hidden. */
export function showHiddenChildren(list: TaskList, payload?: ShowHiddenPayload): TaskList {
  const scope = childScope(list, payload?.taskId);
  if (scope === undefined) return list;
  const limit = payload?.limit ?? Infinity;
  let shown = 0;
  return withHidden(list, scope.start, scope.end, false, (task) => {
    if (task.parent_id !== scope.parentId || shown >= limit) return false;
    shown++;
    return true;
  });
}
