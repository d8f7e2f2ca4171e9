import { type ReactNode, useEffect, useMemo, useState, useSyncExternalStore } from "react";

import { TaskSearch } from "../search/TaskSearch";
import type { Task, TaskList } from "../task";
import type { TaskStore } from "../taskStore";
import { shownRows } from "../zoom/zoomedRows";
import { zoomPath } from "../zoom/zoomPath";
import { DropIndicator } from "./drag/DropIndicator";
import { useRowDrag } from "./drag/useRowDrag";
import { FilterBar } from "./FilterBar";
import { titleElementId } from "./focusTask";
import { HiddenTasksMarker } from "./HiddenTasksMarker";
import type { RowActions } from "./rowActions";
import { TaskRow } from "./TaskRow";
import { createTitleKeyHandler } from "./titleKeyHandler";
import { doingTaskId, type TaskTimerLink } from "./taskTimerLink";
import { treePositions } from "./treePositions";
import { undoKey, walkHistory } from "./undoKeys";
import { useVirtualRows, type VirtualRows } from "./useVirtualRows";
import { ZoomBreadcrumb } from "./ZoomBreadcrumb";

// One level of indentation and the margin before level 0, in rem (as rowPadding draws them).
const LEVEL_REM = 2;
const LEVEL_START_REM = 1.5;
const remPx = () => parseFloat(getComputedStyle(document.documentElement).fontSize) || 16;

// The task whose title holds the focus, if any.
function focusedTaskId(target: EventTarget | null): string | null {
  if (!(target instanceof HTMLElement)) return null;
  return target.closest<HTMLElement>("[data-task-row]")?.dataset.taskId ?? null;
}

// Fields with text of their own (the current task's title, the settings) keep their own undo,
// and a dialog holds the keyboard while it is open.
function ownsUndo(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return (
    target.isContentEditable ||
    target instanceof HTMLInputElement ||
    target instanceof HTMLTextAreaElement ||
    target.closest("[role=dialog]") !== null
  );
}

/**
 * The drawn rows with, before each run of them and after the last, an empty block as high as the
 * rows left out there, so the scroll bar and the drawn rows sit where the whole list would put them.
 * One flat list, so a row keyed by its task keeps its elements when it passes from run to run;
 * a gap is keyed by the row after it, so gaps never make React move rows (a moved row loses the focus).
 */
function drawnRows(
  { runs, offsets }: VirtualRows,
  tasks: TaskList,
  row: (task: Task, index: number) => ReactNode,
): ReactNode[] {
  const nodes: ReactNode[] = [];
  const gap = (key: string, from: number, to: number) => {
    const height = (offsets[to] ?? 0) - (offsets[from] ?? 0);
    if (height > 0) nodes.push(<div key={key} data-row-gap="" aria-hidden="true" style={{ height }} />);
  };
  let drawnTo = 0;
  for (const run of runs) {
    gap(`gap-before-${tasks[run.start]?.id ?? ""}`, drawnTo, run.start);
    for (let index = run.start; index < run.end; index++) {
      const task = tasks[index];
      if (task !== undefined) nodes.push(row(task, index));
    }
    drawnTo = run.end;
  }
  gap("gap-end", drawnTo, offsets.length - 1);
  return nodes;
}

interface TaskListPanelProps {
  store: TaskStore;
  /** The task timer: its row is marked, and Ctrl+Enter starts it on a row. */
  timer: TaskTimerLink;
}

/**
 * The outline of the visible tasks (or of the zoomed branch), edited from the keyboard, with the
 * filters above it; rows are dragged by their bullets.
 */
export function TaskListPanel({ store, timer }: TaskListPanelProps) {
  const rows = useSyncExternalStore(store.subscribe, () => shownRows(store.getState()));
  const taskList = useSyncExternalStore(store.subscribe, () => store.getState().taskList);
  const zoomedTaskId = useSyncExternalStore(store.subscribe, () => store.getState().zoomedTaskId);
  const hiddenRootCount = useSyncExternalStore(store.subscribe, () => store.getState().hiddenRootCount);
  const doingId = useSyncExternalStore(timer.subscribe, () => doingTaskId(timer));
  const [focusedId, setFocusedId] = useState<string | null>(null);

  const virtual = useVirtualRows(rows);
  const { reveal } = virtual;
  const baseDepth = zoomedTaskId === null ? 0 : (rows[0]?.depth ?? 0);
  const path = useMemo(() => zoomPath(taskList, zoomedTaskId), [taskList, zoomedTaskId]);
  const positions = useMemo(() => treePositions(rows), [rows]);

  // A zoom by pointer takes the caret to the top of the branch, so the keys go on from there.
  const zoomTo = useMemo(
    () => (taskId: string | null) => {
      store.zoomTo(taskId);
      requestAnimationFrame(() => {
        const top = shownRows(store.getState())[0];
        if (top === undefined) return;
        reveal([top.id]);
        document.getElementById(titleElementId(top.id))?.focus({ preventScroll: true });
        virtual.scrollerRef.current?.scrollTo({ top: 0 });
      });
    },
    [store, reveal, virtual.scrollerRef],
  );

  const { drag, pressBullet } = useRowDrag({
    scrollerRef: virtual.scrollerRef,
    rows: () => shownRows(store.getState()),
    baseDepth: () => (store.getState().zoomedTaskId === null ? 0 : (shownRows(store.getState())[0]?.depth ?? 0)),
    zoomed: () => store.getState().zoomedTaskId !== null,
    indent: { levelPx: () => LEVEL_REM * remPx(), startPx: () => LEVEL_START_REM * remPx() },
    drop: (payload) => store.dispatch({ type: "dropRow", payload }),
    click: zoomTo,
  });

  const actions = useMemo<RowActions>(() => {
    const keys = createTitleKeyHandler(store, timer, document, reveal);
    return {
      dispatch: store.dispatch,
      pressKey: keys.press,
      focusTask: keys.focusTask,
      zoomTo,
      pressBullet,
    };
  }, [store, timer, reveal, zoomTo, pressBullet]);

  // Undo and redo also work with the focus outside the titles (in a title, its own key handling does it).
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const walk = undoKey(event);
      if (walk === undefined || event.defaultPrevented || ownsUndo(event.target)) return;
      event.preventDefault();
      walkHistory(store, walk, actions.focusTask, (run) => requestAnimationFrame(run));
    };
    document.addEventListener("keydown", onKeyDown);
    return () => {
      document.removeEventListener("keydown", onKeyDown);
    };
  }, [store, actions]);

  return (
    <div className="flex min-h-0 flex-1 flex-col gap-3">
      <TaskSearch store={store} focusTask={actions.focusTask} />
      <FilterBar scopeTaskId={zoomedTaskId} dispatch={store.dispatch} />
      <ZoomBreadcrumb path={path} zoomTo={zoomTo} />
      <div
        ref={virtual.scrollerRef}
        role="tree"
        aria-label="タスク"
        className={`scrollbar-slim relative min-h-0 flex-1 overflow-x-hidden overflow-y-auto [contain:strict] [overflow-anchor:none] ${
          drag === undefined ? "" : "cursor-grabbing"
        }`}
        onScroll={virtual.onScroll}
        onFocus={(event) => {
          setFocusedId(focusedTaskId(event.target));
        }}
        onBlur={(event) => {
          setFocusedId(focusedTaskId(event.relatedTarget));
        }}
      >
        {drawnRows(virtual, rows, (task, index) => (
          <TaskRow
            key={task.id}
            taskNode={task}
            isDoing={task.id === doingId}
            actions={actions}
            level={task.depth - baseDepth}
            posInSet={positions.posInSet[index] ?? 1}
            setSize={positions.setSize[index] ?? 1}
            current={task.id === focusedId}
            dragged={task.id === drag?.taskId}
          />
        ))}
        {drag !== undefined && <DropIndicator drag={drag} baseDepth={baseDepth} />}
        {zoomedTaskId === null && hiddenRootCount > 0 && (
          <HiddenTasksMarker
            count={hiddenRootCount}
            depth={0}
            onClick={() =>
              store.dispatch({
                type: "showHiddenChildren",
                payload: { limit: 10 },
              })
            }
          />
        )}
      </div>
    </div>
  );
}
