import { type MouseEvent, memo } from "react";

import type { Task } from "../task";
import { Bullet } from "./Bullet";
import { placeCaret } from "./caret";
import { showsHiddenChildMarker } from "./childMarker";
import { CollapseButton } from "./CollapseButton";
import { titleElementId } from "./focusTask";
import { HiddenTasksMarker } from "./HiddenTasksMarker";
import type { RowActions } from "./rowActions";
import { RowButtons } from "./RowButtons";
import { rowPadding } from "./rowIndent";
import { TaskTitle } from "./TaskTitle";

// A press beside the title text (not on it, not on the today label) edits the title from its end.
function editFromEnd(event: MouseEvent<HTMLDivElement>, taskId: string) {
  if (event.target !== event.currentTarget) return;
  const title = event.currentTarget.ownerDocument.getElementById(titleElementId(taskId));
  if (title === null) return;
  event.preventDefault();
  title.focus({ preventScroll: true });
  placeCaret(title, Infinity);
}

interface TaskRowProps {
  taskNode: Task;
  isDoing: boolean;
  actions: RowActions;
}

/** One visible task, followed by the marker of its hidden children. Redrawn only when its inputs change. */
export const TaskRow = memo(function TaskRow({ taskNode: task, isDoing, actions }: TaskRowProps) {
  const { dispatch } = actions;
  const expandedWithChildren = task.hasChildren && !task.collapsed;
  return (
    <>
      <div
        data-task-row=""
        role="listitem"
        aria-level={task.depth + 1}
        className="group flex items-start rounded transition-colors focus-within:bg-gray-100 dark:focus-within:bg-gray-800"
        style={{ paddingLeft: rowPadding(task.depth) }}
      >
        {task.hasChildren && (
          <CollapseButton
            collapsed={task.collapsed}
            onClick={() => dispatch({ type: "toggleCollapse", payload: { taskId: task.id } })}
          />
        )}
        {/* One grid cell holds the row and, laid over its end, the row buttons: no positioned
            boxes, which would give each of thousands of rows a layer of its own. */}
        <div
          className={`grid min-w-0 flex-1 grid-cols-1 border-l-3 pl-1 transition-colors ${
            isDoing ? "border-task-timer" : "border-transparent"
          }`}
        >
          <div className="col-start-1 row-start-1 flex min-w-0 items-start">
            <Bullet done={task.done} collapsedWithChildren={task.hasChildren && task.collapsed} />
            <div
              className="flex min-w-0 flex-1 cursor-text items-start gap-2 pl-1"
              onMouseDown={(event) => {
                editFromEnd(event, task.id);
              }}
            >
              <TaskTitle taskId={task.id} title={task.title} actions={actions} />
              {task.today && (
                <span className="mt-1 shrink-0 rounded bg-blue-500 px-1.5 text-xs leading-4 text-white select-none">
                  today
                </span>
              )}
            </div>
          </div>
          {expandedWithChildren && <RowButtons taskId={task.id} dispatch={dispatch} />}
        </div>
      </div>
      {showsHiddenChildMarker(task) && (
        <HiddenTasksMarker
          count={task.hiddenChildCount}
          depth={task.depth + 1}
          onClick={() =>
            dispatch({
              type: "showHiddenChildren",
              payload: { taskId: task.id, limit: 10 },
            })
          }
        />
      )}
    </>
  );
});
