// Writes one side of a step's rows into the list: undo puts the rows back as they were before
// the step, redo as they were after it.
import type { StoredTask } from "../../foundation/records";
import type { Task, TaskList } from "../task";
import { flattenTasks } from "../tree";
import { listEdits, type StepSide } from "./listEdits";
import { type RowChange, sameRow } from "./rowChanges";

// The stored columns, and the view state a record carries beside them.
function sameRecord(a: Task, b: Task): boolean {
  return (
    sameRow(a, b) &&
    a.depth === b.depth &&
    a.collapsed === b.collapsed &&
    a.hidden === b.hidden &&
    a.hasChildren === b.hasChildren &&
    a.hiddenChildCount === b.hiddenChildCount
  );
}

/**
 * The list with the rows of one side of the changes in place of the tasks' current rows. The
 * view state of every other task stays; the task `reveal` names is made visible, with its
 * hidden or collapsed ancestors opened, so that the caret can go there. Records that come out
 * the same keep their identity, so the sync and the rows on screen pass over them.
 */
export function applyRows(list: TaskList, changes: readonly RowChange[], side: StepSide, reveal: string | null): TaskList {
  const edited = listEdits(list, changes, side, reveal);
  if (edited !== undefined) return edited;
  const byId = new Map(changes.map((change) => [change.id, change]));
  const rows: StoredTask[] = [];
  const hidden = new Set<string>();
  const collapsed = new Set<string>();
  for (const task of list) {
    if (task.hidden) hidden.add(task.id);
    if (task.collapsed) collapsed.add(task.id);
    const change = byId.get(task.id);
    if (change === undefined) rows.push(task);
    else {
      byId.delete(task.id);
      const row = change[side];
      if (row !== null) rows.push(row);
    }
  }
  for (const change of byId.values()) {
    const row = change[side];
    if (row !== null) rows.push(row);
  }

  if (reveal !== null) {
    const parentOf = new Map(rows.map((row) => [row.id, row.parent_id]));
    hidden.delete(reveal);
    for (let id = parentOf.get(reveal) ?? null; id !== null; id = parentOf.get(id) ?? null) {
      hidden.delete(id);
      collapsed.delete(id);
    }
  }

  const rebuilt = flattenTasks(rows, hidden, collapsed);
  // The old record of a task: a step moves few rows, so it mostly stands at the same place, or
  // shifted by the rows the step added or removed; the lookup by id is built only if needed.
  const shift = list.length - rebuilt.length;
  let previous: Map<string, Task> | undefined;
  const oldRecord = (task: Task, i: number): Task | undefined => {
    if (list[i]?.id === task.id) return list[i];
    if (list[i + shift]?.id === task.id) return list[i + shift];
    previous ??= new Map(list.map((old) => [old.id, old]));
    return previous.get(task.id);
  };
  let same = rebuilt.length === list.length;
  const kept = rebuilt.map((task, i) => {
    const old = oldRecord(task, i);
    const record = old !== undefined && sameRecord(old, task) ? old : task;
    if (record !== list[i]) same = false;
    return record;
  });
  return same ? list : kept;
}
