// Writing a step's rows into the list by editing it where they changed, for the shapes of step
// that allow it: rows changed where they stand (a title, a mark), rows without children removed
// (undoing a split or an Enter), rows added as leaves (redoing them). At ten thousand tasks this
// costs what the action it reverts cost, where building the list again from its rows costs more.
import type { StoredTask } from "../../foundation/records";
import { updateAt } from "../actions/listEdit";
import { indexOfTask } from "../queries";
import type { Task, TaskList } from "../task";
import type { RowChange } from "./rowChanges";

export type StepSide = "before" | "after";

// Whether the task and every ancestor are shown, so that nothing needs opening to reach it.
function shown(list: TaskList, taskId: string): boolean {
  const at = indexOfTask(list, taskId);
  if (at < 0) return false;
  let depth = (list[at] as Task).depth;
  for (let i = at; i >= 0 && depth >= 0; i--) {
    const task = list[i] as Task;
    if (task.depth > depth) continue;
    if (task.hidden || (i !== at && task.collapsed)) return false;
    depth = task.depth - 1;
  }
  return true;
}

const leaf = (row: StoredTask, depth: number): Task => ({
  ...row,
  depth,
  collapsed: false,
  done: row.done_at !== null,
  hidden: false,
  hasChildren: false,
  hiddenChildCount: 0,
});

// Puts a new leaf among its siblings by key; false when its parent is not in the list or a
// sibling has the same key (the rebuild orders those).
function insertLeaf(list: Task[], row: StoredTask): boolean {
  const parent = row.parent_id === null ? -1 : indexOfTask(list, row.parent_id);
  if (row.parent_id !== null && parent < 0) return false;
  const depth = parent < 0 ? 0 : (list[parent] as Task).depth + 1;
  let at = parent + 1;
  let inEarlierSibling = false;
  for (let i = parent + 1; i < list.length; i++) {
    const task = list[i] as Task;
    if (task.depth < depth) break;
    if (task.depth > depth) {
      if (inEarlierSibling) at = i + 1;
      continue;
    }
    if (task.position === row.position) return false;
    if (task.position > row.position) break;
    inEarlierSibling = true;
    at = i + 1;
  }
  list.splice(at, 0, leaf(row, depth));
  return true;
}

/** The list with one side of the changes written in, or undefined when the step's shape needs the rebuild. */
export function listEdits(list: TaskList, changes: readonly RowChange[], side: StepSide, reveal: string | null): TaskList | undefined {
  const updates: [number, StoredTask][] = [];
  const removed = new Set<string>();
  const added: StoredTask[] = [];
  for (const change of changes) {
    const row = change[side];
    const i = indexOfTask(list, change.id);
    const task = list[i];
    if (task === undefined) {
      if (row !== null) added.push(row);
    } else if (row === null) {
      if ((list[i + 1]?.depth ?? -1) > task.depth) return undefined;
      removed.add(task.id);
    } else if (row.parent_id === task.parent_id && row.position === task.position) {
      updates.push([i, row]);
    } else return undefined;
  }
  // An added row must stay a leaf, under a parent that stays.
  const addedIds = new Set(added.map((row) => row.id));
  if (added.some((row) => addedIds.has(row.parent_id ?? "") || removed.has(row.parent_id ?? ""))) return undefined;

  let edited: TaskList;
  if (updates.length === 1 && removed.size === 0 && added.length === 0) {
    // One record replaced through updateAt lets the view state follow from that record alone.
    const [i, row] = updates[0] as [number, StoredTask];
    edited = updateAt(list, i, { ...row, done: row.done_at !== null });
  } else if (updates.length === 0 && removed.size === 0 && added.length === 0) {
    edited = list;
  } else {
    const next = list.slice();
    for (const [i, row] of updates) next[i] = { ...(list[i] as Task), ...row, done: row.done_at !== null };
    const kept = removed.size === 0 ? next : next.filter((task) => !removed.has(task.id));
    for (const row of added) if (!insertLeaf(kept, row)) return undefined;
    edited = kept;
  }
  return reveal === null || shown(edited, reveal) ? edited : undefined;
}
