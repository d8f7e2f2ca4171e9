import { type ReactNode, useEffect, useMemo, useSyncExternalStore } from "react";

import { TaskSearch } from "../search/TaskSearch";
import type { Task, TaskList } from "../task";
import type { TaskStore } from "../taskStore";
import { FilterBar } from "./FilterBar";
import { HiddenTasksMarker } from "./HiddenTasksMarker";
import type { RowActions } from "./rowActions";
import { TaskRow } from "./TaskRow";
import { createTitleKeyHandler } from "./titleKeyHandler";
import { doingTaskId, type TaskTimerLink } from "./taskTimerLink";
import { undoKey, walkHistory } from "./undoKeys";
import { useVirtualRows, type VirtualRows } from "./useVirtualRows";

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
  row: (task: Task) => ReactNode,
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
      if (task !== undefined) nodes.push(row(task));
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

/** The outline of the visible tasks, edited from the keyboard, with the filters above it. */
export function TaskListPanel({ store, timer }: TaskListPanelProps) {
  const visibleTaskList = useSyncExternalStore(store.subscribe, () => store.getState().visibleTaskList);
  const hiddenRootCount = useSyncExternalStore(store.subscribe, () => store.getState().hiddenRootCount);
  const doingId = useSyncExternalStore(timer.subscribe, () => doingTaskId(timer));

  const virtual = useVirtualRows(visibleTaskList);
  const { reveal } = virtual;

  const actions = useMemo<RowActions>(() => {
    const keys = createTitleKeyHandler(store, timer, document, reveal);
    return {
      dispatch: store.dispatch,
      pressKey: keys.press,
      focusTask: keys.focusTask,
    };
  }, [store, timer, reveal]);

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
      <FilterBar dispatch={store.dispatch} />
      <div
        ref={virtual.scrollerRef}
        role="list"
        className="scrollbar-slim min-h-0 flex-1 overflow-x-hidden overflow-y-auto [contain:strict] [overflow-anchor:none]"
        onScroll={virtual.onScroll}
      >
        {drawnRows(virtual, visibleTaskList, (task) => (
          <TaskRow key={task.id} taskNode={task} isDoing={task.id === doingId} actions={actions} />
        ))}
        {hiddenRootCount > 0 && (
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
