import type { Task, TaskList } from "../task";

export interface TreePositions {
  /** 1-based place of each row among its shown siblings. */
  readonly posInSet: Int32Array;
  /** How many shown siblings each row has, itself included. */
  readonly setSize: Int32Array;
}

/**
 * Each shown row's place among the shown children of its parent, as a screen reader announces it
 * ("3 of 5"). The rows of a branch follow their parent directly, so the siblings at each depth
 * form one open group until a shallower row closes it: one pass numbers the groups and counts
 * their rows, a second gives each row its group's size. Typed arrays and plain loops: the list
 * works this out again on every change of its rows.
 */
export function treePositions(rows: TaskList): TreePositions {
  const count = rows.length;
  const posInSet = new Int32Array(count);
  const setSize = new Int32Array(count);
  const groupOf = new Int32Array(count);
  const groupSizes = new Int32Array(count);
  // The open group at each level, shallowest first.
  const open: number[] = [];
  let groups = 0;
  const base = rows[0]?.depth ?? 0;
  for (let k = 0; k < count; k++) {
    const level = Math.max(0, (rows[k] as Task).depth - base);
    if (open.length > level + 1) open.length = level + 1;
    while (open.length < level + 1) open.push(groups++);
    const group = open[level] as number;
    const size = (groupSizes[group] as number) + 1;
    groupSizes[group] = size;
    groupOf[k] = group;
    posInSet[k] = size;
  }
  for (let k = 0; k < count; k++) setSize[k] = groupSizes[groupOf[k] as number] as number;
  return { posInSet, setSize };
}
