import type { Task, TaskList } from "../task";

export interface TreePositions {
  /** 1-based place of each row among its shown siblings. */
  readonly posInSet: Int32Array;
  /** How many shown siblings each row has, itself included. */
  readonly setSize: Int32Array;
}

/**
 * Each shown row's place among the shown children of its parent, as a screen reader announces it
 * ("3 of 5"). The rows of a branch follow their parent directly, so the siblings at each level
 * form one group until a shallower row closes it. A pass forward counts each row's place in its
 * group; a pass backward meets the last row of each group first, whose place is the group's
 * size. Typed arrays and plain loops, and no array beyond the two answers: the list works this
 * out again on every change of its rows.
 */
export function treePositions(rows: TaskList): TreePositions {
  const count = rows.length;
  const posInSet = new Int32Array(count);
  const setSize = new Int32Array(count);
  const base = rows[0]?.depth ?? 0;
  // The rows counted so far in the open group at each level below `open`; a level reached again
  // from above starts a new group.
  const counts: number[] = [];
  let open = 0;
  for (let k = 0; k < count; k++) {
    const level = Math.max(0, (rows[k] as Task).depth - base);
    // Kept where the size goes, so that the pass back reads no record.
    setSize[k] = level;
    for (let l = open; l <= level; l++) counts[l] = 0;
    open = level + 1;
    const place = (counts[level] as number) + 1;
    counts[level] = place;
    posInSet[k] = place;
  }
  // Walking back, the size of the group open at each level below `open`; 0 until its last row is met.
  const sizes: number[] = [];
  open = 0;
  for (let k = count - 1; k >= 0; k--) {
    const level = setSize[k] as number;
    for (let l = open; l <= level; l++) sizes[l] = 0;
    open = level + 1;
    if (sizes[level] === 0) sizes[level] = posInSet[k] as number;
    setSize[k] = sizes[level] as number;
  }
  return { posInSet, setSize };
}
