import { type RefObject, useCallback, useLayoutEffect, useMemo, useRef, useState } from "react";
import { flushSync } from "react-dom";

import type { Task, TaskList } from "../task";
import { showsHiddenChildMarker } from "./childMarker";
import { titleElementId } from "./focusTask";
import { coveredRows, rowAt, rowOffsets, type RowRun, rowRuns } from "./virtualRows";

// Heights of rows not drawn yet: one line of title, and one line of hidden-tasks marker.
const ROW_ESTIMATE_PX = 24;
const MARKER_ESTIMATE_PX = 20;
// Rows this far above and below the viewport are drawn too, so a short scroll shows no blank.
const MARGIN_PX = 800;

const estimatedHeight = (task: Task) => ROW_ESTIMATE_PX + (showsHiddenChildMarker(task) ? MARKER_ESTIMATE_PX : 0);

const isRow = (element: Element) => element.hasAttribute("data-task-row");
const taskIdOfRow = (row: Element) => row.querySelector('[id^="task-"]')?.id.slice("task-".length);
const activeRowTaskId = (scroller: HTMLElement) => {
  const active = scroller.ownerDocument.activeElement;
  const row = active !== null && scroller.contains(active) ? active.closest("[data-task-row]") : null;
  return row === null ? undefined : taskIdOfRow(row);
};

export interface VirtualRows {
  scrollerRef: RefObject<HTMLDivElement | null>;
  onScroll: () => void;
  /** Where each row starts, and the total height as the last entry. */
  offsets: readonly number[];
  /** The rows in the page, as runs in list order; the space between runs is left empty. */
  runs: readonly RowRun[];
  /** Puts the rows of these tasks into the page at once (the caret is about to go there). */
  reveal: (taskIds: readonly string[]) => void;
}

/**
 * Draws only the rows near the viewport of the scroller, the row holding the focus, and rows
 * about to receive the caret. Drawn rows are measured (titles wrap); the others are estimated.
 */
export function useVirtualRows(tasks: TaskList): VirtualRows {
  const scrollerRef = useRef<HTMLDivElement>(null);
  const heights = useRef(new Map<string, number>());
  const [measured, setMeasured] = useState(0);
  const [viewport, setViewport] = useState({ top: 0, height: 0 });
  const [extraIds, setExtraIds] = useState<readonly string[]>([]);

  // `measured` counts the measurements that changed a height; the offsets follow them.
  const offsets = useMemo(() => rowOffsets(tasks.map((task) => heights.current.get(task.id) ?? estimatedHeight(task))), [tasks, measured]);
  const runs = useMemo(() => {
    const extra = extraIds.map((id) => tasks.findIndex((task) => task.id === id));
    return rowRuns(coveredRows(offsets, viewport.top, viewport.height, MARGIN_PX), extra, tasks.length);
  }, [tasks, offsets, viewport, extraIds]);

  const readViewport = useCallback(() => {
    const scroller = scrollerRef.current;
    if (scroller === null) return;
    setViewport((old) =>
      old.top === scroller.scrollTop && old.height === scroller.clientHeight
        ? old
        : { top: scroller.scrollTop, height: scroller.clientHeight },
    );
    // Rows revealed for the caret stay only while they hold it or lie in the window.
    const active = activeRowTaskId(scroller);
    setExtraIds((old) => (old.length === (active === undefined ? 0 : 1) && old[0] === active ? old : active === undefined ? [] : [active]));
  }, []);

  useLayoutEffect(() => {
    const scroller = scrollerRef.current;
    if (scroller === null) return;
    readViewport();
    const observer = new ResizeObserver(() => {
      // A new width rewraps titles: measure again.
      readViewport();
      setMeasured((count) => count + 1);
    });
    observer.observe(scroller);
    return () => {
      observer.disconnect();
    };
  }, [readViewport]);

  // Measures the drawn rows before the frame is painted. Rows drawn for the first time above the
  // first visible row move what is on screen by the difference to their estimate: the scroll
  // position takes up that difference, so the view stays where it was.
  useLayoutEffect(() => {
    const scroller = scrollerRef.current;
    if (scroller === null) return;
    const anchor = rowAt(offsets, scroller.scrollTop);
    const indices = runs.flatMap((run) => Array.from({ length: run.end - run.start }, (_, k) => run.start + k));
    const rows = [...scroller.children].filter(isRow);
    let changed = false;
    let shift = 0;
    for (const [k, row] of rows.entries()) {
      const index = indices[k];
      const task = index === undefined ? undefined : tasks[index];
      if (task === undefined || index === undefined) continue;
      // A row's height includes the marker of its hidden children, drawn right after it.
      const last = (showsHiddenChildMarker(task) ? row.nextElementSibling : null) ?? row;
      const height = last.getBoundingClientRect().bottom - row.getBoundingClientRect().top;
      const before = heights.current.get(task.id) ?? estimatedHeight(task);
      if (Math.abs(height - before) < 0.5) continue;
      heights.current.set(task.id, height);
      changed = true;
      if (index < anchor) shift += height - before;
    }
    if (shift !== 0) scroller.scrollTop += shift;
    if (changed) setMeasured((count) => count + 1);
  }, [tasks, offsets, runs]);

  const reveal = useCallback((taskIds: readonly string[]) => {
    const document = scrollerRef.current?.ownerDocument;
    if (document === undefined) return;
    if (taskIds.every((id) => document.getElementById(titleElementId(id)) !== null)) return;
    flushSync(() => {
      setExtraIds((old) => [...new Set([...old, ...taskIds])]);
    });
  }, []);

  return { scrollerRef, onScroll: readViewport, offsets, runs, reveal };
}
