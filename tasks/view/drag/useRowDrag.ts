import { type MouseEvent, type RefObject, useCallback, useEffect, useRef, useState } from "react";

import type { DropRowPayload } from "../../actions/dropRow";
import type { TaskList } from "../../task";
import { dropPlace, type DropPlace } from "./dropPlacement";
import { edgeScrollSpeed } from "./edgeScroll";

// A press that moves less than this is a click on the bullet, not a drag.
const DRAG_THRESHOLD_PX = 4;

/** A drag under way: the row, and where it would land now (undefined: nowhere allowed). */
export interface RowDrag {
  taskId: string;
  place: DropPlace | undefined;
  /** The indicator's top edge in the scroller's content, in pixels. */
  top: number;
}

interface RowDragOptions {
  scrollerRef: RefObject<HTMLDivElement | null>;
  /** The rows as shown now. */
  rows: () => TaskList;
  /** The depth the first shown row is drawn at (inside a zoom, the zoomed task's). */
  baseDepth: () => number;
  /** Inside a zoom nothing lands above or beside the zoomed task. */
  zoomed: () => boolean;
  /** The width of one level of indentation and where level 0 starts, in pixels from the scroller's left. */
  indent: { levelPx: () => number; startPx: () => number };
  drop: (payload: DropRowPayload) => void;
  click: (taskId: string) => void;
}

/** The gap under the pointer: above or below the middle of the row the pointer is over. */
function gapAt(scroller: HTMLElement, rows: TaskList, x: number, y: number): { gap: number; top: number } | undefined {
  const row = scroller.ownerDocument.elementFromPoint(x, y)?.closest<HTMLElement>("[data-task-row]");
  if (row === null || row === undefined || !scroller.contains(row)) return undefined;
  const index = rows.findIndex((task) => task.id === row.dataset.taskId);
  if (index < 0) return undefined;
  const rect = row.getBoundingClientRect();
  const below = y >= rect.top + rect.height / 2;
  const edge = below ? rect.bottom : rect.top;
  return { gap: below ? index + 1 : index, top: edge - scroller.getBoundingClientRect().top + scroller.scrollTop };
}

/**
 * Dragging rows by their bullets. The press keeps the caret where it was; past a few pixels of
 * movement the row is being dragged and the drop place follows the pointer, the list scrolling
 * while the pointer is near its top or bottom edge; the release drops it, Escape cancels. A press
 * released in place is a click.
 */
export function useRowDrag(options: RowDragOptions): { drag: RowDrag | undefined; pressBullet: (taskId: string, event: MouseEvent) => void } {
  const [drag, setDrag] = useState<RowDrag | undefined>(undefined);
  const latest = useRef(options);
  latest.current = options;
  const stop = useRef<(() => void) | undefined>(undefined);
  useEffect(() => () => stop.current?.(), []);

  const pressBullet = useCallback((taskId: string, press: MouseEvent) => {
    if (press.button !== 0) return;
    press.preventDefault();
    stop.current?.();
    const document = press.currentTarget.ownerDocument;
    const start = { x: press.clientX, y: press.clientY };
    let dragging = false;
    let current: RowDrag | undefined;

    let pointer = start;
    let scrollFrame: number | undefined;

    // The drop place under the pointer. Past the scroller's top or bottom it is the place at that
    // edge, where the list is scrolling to.
    const follow = (scroller: HTMLElement) => {
      const { rows, baseDepth, zoomed, indent } = latest.current;
      const bounds = scroller.getBoundingClientRect();
      const y = Math.min(Math.max(pointer.y, bounds.top + 1), bounds.bottom - 1);
      const shown = rows();
      const at = gapAt(scroller, shown, pointer.x, y);
      if (at === undefined) {
        current ??= { taskId, place: undefined, top: 0 };
        setDrag(current);
        return;
      }
      const x = pointer.x - bounds.left - indent.startPx();
      const wanted = baseDepth() + Math.floor(x / indent.levelPx());
      const inZoom = zoomed() ? { topDepth: baseDepth() + 1, firstGap: 1 } : {};
      current = { taskId, place: dropPlace(shown, taskId, at.gap, wanted, inZoom), top: at.top };
      setDrag(current);
    };
    // While the pointer stays near an edge the list scrolls a little every frame, and the drop
    // place follows the rows that come into view under it.
    const scrollNearEdge = () => {
      scrollFrame = undefined;
      const scroller = latest.current.scrollerRef.current;
      if (scroller === null) return;
      const bounds = scroller.getBoundingClientRect();
      const speed = edgeScrollSpeed(pointer.y, bounds.top, bounds.bottom);
      if (speed === 0) return;
      const before = scroller.scrollTop;
      scroller.scrollTop = before + speed;
      if (scroller.scrollTop === before) return;
      follow(scroller);
      scrollFrame = requestAnimationFrame(scrollNearEdge);
    };
    const move = (event: globalThis.MouseEvent) => {
      const scroller = latest.current.scrollerRef.current;
      if (scroller === null) return;
      if (!dragging && Math.hypot(event.clientX - start.x, event.clientY - start.y) < DRAG_THRESHOLD_PX) return;
      dragging = true;
      pointer = { x: event.clientX, y: event.clientY };
      follow(scroller);
      scrollFrame ??= requestAnimationFrame(scrollNearEdge);
    };
    const finish = (dropIt: boolean) => {
      stop.current?.();
      if (!dragging) {
        if (dropIt) latest.current.click(taskId);
        return;
      }
      const place = current?.place;
      if (dropIt && place !== undefined) {
        latest.current.drop({ taskId: place.taskId, parentId: place.parentId, afterId: place.afterId });
      }
    };
    const release = (event: globalThis.MouseEvent) => {
      if (event.button === 0) finish(true);
    };
    const key = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || !dragging) return;
      event.preventDefault();
      event.stopPropagation();
      finish(false);
    };
    document.addEventListener("mousemove", move);
    document.addEventListener("mouseup", release);
    document.addEventListener("keydown", key, true);
    stop.current = () => {
      document.removeEventListener("mousemove", move);
      document.removeEventListener("mouseup", release);
      document.removeEventListener("keydown", key, true);
      if (scrollFrame !== undefined) cancelAnimationFrame(scrollFrame);
      scrollFrame = undefined;
      stop.current = undefined;
      setDrag(undefined);
    };
  }, []);

  return { drag, pressBullet };
}
