// The invariants every operation keeps on the flattened list, checked in tests.
import { keyBetween } from "../orderKey";
import type { TaskList } from "../task";
import { refreshDerived } from "../tree";

export function checkInvariants(list: TaskList): void {
  const ids = new Set<string>();
  const path: string[] = [];
  const lastKeyOfParent = new Map<string | null, string>();
  list.forEach((task, i) => {
    const where = `task ${i} (${task.id})`;
    if (ids.has(task.id)) throw new Error(`${where}: duplicate id`);
    ids.add(task.id);
    const previousDepth = i === 0 ? -1 : (list[i - 1]?.depth ?? -1);
    if (task.depth < 0 || task.depth > previousDepth + 1)
      throw new Error(`${where}: depth ${task.depth} after ${previousDepth}`);
    path.length = task.depth;
    const parent = task.depth === 0 ? null : (path[task.depth - 1] ?? null);
    if (task.parent_id !== parent)
      throw new Error(`${where}: parent ${String(task.parent_id)}, expected ${String(parent)}`);
    path.push(task.id);
    keyBetween(task.position, null);
    const previousKey = lastKeyOfParent.get(parent);
    if (previousKey !== undefined && !(previousKey < task.position)) {
      throw new Error(`${where}: key ${task.position} not after sibling key ${previousKey}`);
    }
    lastKeyOfParent.set(parent, task.position);
    if (task.done !== (task.done_at !== null)) throw new Error(`${where}: done disagrees with done_at`);
  });
  if (refreshDerived(list) !== list) throw new Error("derived fields are stale");
}
