import { rowPadding } from "../rowIndent";
import type { RowDrag } from "./useRowDrag";

/** A line where the dragged row would land, starting where a row of its new depth starts. */
export function DropIndicator({ drag, baseDepth }: { drag: RowDrag; baseDepth: number }) {
  const { place } = drag;
  if (place === undefined) return null;
  return (
    <div
      data-drop-indicator=""
      data-drop-depth={place.depth}
      aria-hidden="true"
      className="pointer-events-none absolute right-0 h-0.5 -translate-y-1/2 rounded-full bg-task-timer"
      style={{ top: drag.top, left: rowPadding(place.depth - baseDepth) }}
    >
      <span className="absolute -top-[3px] -left-1 size-2 rounded-full border-2 border-task-timer bg-white dark:bg-surface-dark" />
    </div>
  );
}
