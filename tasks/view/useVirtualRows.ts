import { type RefObject, useCallback, useLayoutEffect, useMemo, useRef, useState } from "react";
import { flushSync } from "react-dom";

import { indexOfTask } from "../queries";
import type { Task, TaskList } from "../task";
import { showsHiddenChildMarker } from "./childMarker";
import { titleElementId } from "./focusTask";
import { coveredRows, rowAt, rowOffsets, rowOffsetsAfter, type RowRun, rowRuns, sameRuns } from "./virtualRows";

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

// The viewport the rows are drawn for, and the rows drawn beside it.
interface DrawnFor {
  top: number;
  height: number;
  extraIds: readonly string[];
}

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
  const [drawnFor, setDrawnFor] = useState<DrawnFor>({ top: 0, height: 0, extraIds: [] });
  // What the rows are drawn for, as last set: a scroll that changes none of it sets no state,
  // since setting a state to the value it holds can still cost React a render.
  const drawnForNow = useRef(drawnFor);
  const drawFor = useCallback((next: DrawnFor) => {
    drawnForNow.current = next;
    setDrawnFor(next);
  }, []);

  // `measured` counts the measurements that changed a height; the offsets follow them. A change
  // of the rows alone sums again only the rows that changed.
  const lastOffsets = useRef<{ tasks: TaskList; measured: number; offsets: number[] } | null>(null);
  const offsets = useMemo(() => {
    const height = (task: Task) => heights.current.get(task.id) ?? estimatedHeight(task);
    const last = lastOffsets.current;
    const next = last?.measured === measured ? rowOffsetsAfter(last.tasks, last.offsets, tasks, height) : rowOffsets(tasks.map(height));
    lastOffsets.current = { tasks, measured, offsets: next };
    return next;
  }, [tasks, measured]);
  // Runs like the last ones are the last ones: the caret moving to a row already drawn changes
  // the rows drawn for it but not the runs, and nothing that follows the runs measures again.
  const lastRuns = useRef<readonly RowRun[]>([]);
  const runs = useMemo(() => {
    const extra = drawnFor.extraIds.map((id) => indexOfTask(tasks, id));
    const next = rowRuns(coveredRows(offsets, drawnFor.top, drawnFor.height, MARGIN_PX), extra, tasks.length);
    if (!sameRuns(next, lastRuns.current)) lastRuns.current = next;
    return lastRuns.current;
  }, [tasks, offsets, drawnFor]);

  const readViewport = useCallback(() => {
    const scroller = scrollerRef.current;
    if (scroller === null) return;
    const old = drawnForNow.current;
    const { scrollTop: top, clientHeight: height } = scroller;
    // Rows revealed for the caret stay only while they hold it or lie in the window.
    const active = activeRowTaskId(scroller);
    const keepsExtra = old.extraIds.length === (active === undefined ? 0 : 1) && old.extraIds[0] === active;
    if (keepsExtra && top === old.top && height === old.height) return;
    drawFor({ top, height, extraIds: keepsExtra ? old.extraIds : active === undefined ? [] : [active] });
  }, [drawFor]);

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
      const old = drawnForNow.current;
      drawFor({ ...old, extraIds: [...new Set([...old.extraIds, ...taskIds])] });
    });
  }, [drawFor]);

  // A scroll draws its rows in the next frame, before that frame is painted: the margin holds
  // what one frame's scroll brings into view, so the frame that shows the scroll need not wait
  // for rows off screen. (The caret going down a row scrolls the list by a row, in the frame
  // that shows the new row.) The scrolls of one frame are read once.
  const scrollPending = useRef(false);
  const onScroll = useCallback(() => {
    if (scrollPending.current) return;
    scrollPending.current = true;
    requestAnimationFrame(() => {
      requestAnimationFrame(() => {
        scrollPending.current = false;
        flushSync(readViewport);
      });
    });
  }, [readViewport]);

  return { scrollerRef, onScroll, offsets, runs, reveal };
}
