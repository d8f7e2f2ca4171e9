import type { TaskList } from "../task";

export interface TreePositions {
  /** 1-based place of each row among its shown siblings. */
  readonly posInSet: Int32Array;
  /** How many shown siblings each row has, itself included. */
  readonly setSize: Int32Array;
}

/**
 * Each shown row's place among the shown children of its parent, as a screen reader announces it
 * ("3 of 5"). One pass over the rows: the rows of a branch follow their parent directly, so the
 * siblings at each depth form one open group until a shallower row closes it.
 */
export function treePositions(rows: TaskList): TreePositions {
  const posInSet = new Int32Array(rows.length);
  const setSize = new Int32Array(rows.length);
  const base = rows[0]?.depth ?? 0;
  const groups: number[][] = [];
  const close = (group: number[] | undefined) => {
    for (const k of group ?? []) setSize[k] = group?.length ?? 0;
  };
  rows.forEach((task, k) => {
    const level = Math.max(0, task.depth - base);
    while (groups.length > level + 1) close(groups.pop());
    while (groups.length < level + 1) groups.push([]);
    const group = groups[level] as number[];
    group.push(k);
    posInSet[k] = group.length;
  });
  while (groups.length > 0) close(groups.pop());
  return { posInSet, setSize };
}
