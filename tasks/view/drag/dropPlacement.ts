// Where a dragged row lands: the gap between two shown rows that the pointer is at, and the depth
// its horizontal position asks for, clamped to what the outline allows there.
import type { DropRowPayload } from "../../actions/dropRow";
import type { TaskList } from "../../task";

export interface DropPlace extends DropRowPayload {
  /** The depth the row lands at, for drawing the indicator. */
  depth: number;
  /** The gap the indicator is drawn at: rows[gap - 1] is above it. */
  gap: number;
}

/**
 * The place for dropping `taskId` at `gap` (0 before the first row, rows.length after the last)
 * at about `wantedDepth`. `topDepth` is the shallowest depth allowed, and `firstGap` the first
 * gap allowed (inside a zoom: below the zoomed task, one level under it). Undefined where the drop
 * would change nothing or is refused: inside the dragged row's own block, or at its own place.
 */
export function dropPlace(
  rows: TaskList,
  taskId: string,
  gap: number,
  wantedDepth: number,
  { topDepth = 0, firstGap = 0 }: { topDepth?: number; firstGap?: number } = {},
): DropPlace | undefined {
  const start = rows.findIndex((task) => task.id === taskId);
  const dragged = rows[start];
  if (dragged === undefined || gap < firstGap || gap > rows.length) return undefined;
  let end = start;
  while ((rows[end + 1]?.depth ?? -1) > dragged.depth) end++;
  if (gap > start && gap <= end) return undefined;

  // The rows around the gap once the dragged block has left.
  const ownPlace = gap === start || gap === end + 1;
  const aboveIndex = gap === end + 1 ? start - 1 : gap - 1;
  const above = rows[aboveIndex];
  const below = rows[gap === start ? end + 1 : gap];
  // Under a collapsed row its children are out of sight, so nothing lands among them.
  const deepest = above === undefined ? topDepth : above.depth + (above.hasChildren && above.collapsed ? 0 : 1);
  const shallowest = Math.max(topDepth, below?.depth ?? topDepth);
  if (shallowest > deepest) return undefined;
  const depth = Math.min(Math.max(Math.round(wantedDepth), shallowest), deepest);
  if (ownPlace && depth === dragged.depth) return undefined;

  // Walking up from the row above: the last row at the depth is the sibling before, the first
  // shallower row is the parent.
  let afterId: string | null = null;
  let parentId: string | null = null;
  for (let k = aboveIndex; k >= 0; k--) {
    const task = rows[k];
    if (task === undefined || k === start) continue;
    if (k > start && k <= end) continue;
    if (task.depth === depth && afterId === null) afterId = task.id;
    if (task.depth < depth) {
      parentId = task.id;
      break;
    }
  }
  return { taskId, parentId, afterId, depth, gap };
}
