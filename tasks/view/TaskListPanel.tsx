import { useMemo, useSyncExternalStore } from "react";

import type { TaskStore } from "../taskStore";
import { FilterBar } from "./FilterBar";
import { HiddenTasksMarker } from "./HiddenTasksMarker";
import type { RowActions } from "./rowActions";
import { TaskRow } from "./TaskRow";
import { createTitleKeyHandler } from "./titleKeyHandler";
import { doingTaskId, type TaskTimerLink } from "./taskTimerLink";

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

  const actions = useMemo<RowActions>(() => {
    const keys = createTitleKeyHandler(store, timer, document);
    return {
      dispatch: store.dispatch,
      pressKey: keys.press,
      focusTask: keys.focusTask,
    };
  }, [store, timer]);

  return (
    <div className="flex min-h-0 flex-1 flex-col gap-3">
      <FilterBar dispatch={store.dispatch} />
      <div role="list" className="scrollbar-slim min-h-0 flex-1 overflow-x-hidden overflow-y-auto [contain:strict]">
        {visibleTaskList.map((task) => (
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
