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
  /** The depth as drawn: inside a zoom, counted from the zoomed task. */
  level: number;
  /** The row's place among its shown siblings, and their number. */
  posInSet: number;
  setSize: number;
  /**
   * The row holds the focus. Its highlight and its buttons follow this, not :focus-within: a
   * selector on the focus of a row's ancestors makes the engine look over the whole page at
   * every focus change, and the caret changes rows on every Enter.
   */
  current: boolean;
  /** The row is being dragged. */
  dragged: boolean;
}

interface RowContentProps {
  task: Task;
  isDoing: boolean;
  current: boolean;
  actions: RowActions;
}

/**
 * What a row shows of its task: chevron, bullet, title, today label and buttons. Kept apart from
 * the row's place in the tree (its level and its place among its siblings), so that a row whose
 * siblings came or went redraws only its own attributes.
 */
const RowContent = memo(function RowContent({ task, isDoing, current, actions }: RowContentProps) {
  const { dispatch } = actions;
  const expandedWithChildren = task.hasChildren && !task.collapsed;
  return (
    <>
      {task.hasChildren && (
        <CollapseButton
          collapsed={task.collapsed}
          onClick={() => dispatch({ type: "toggleCollapse", payload: { taskId: task.id } })}
        />
      )}
      <div
        className={`flex min-w-0 flex-1 items-start border-l-3 pl-1 transition-colors ${
          isDoing ? "border-task-timer" : "border-transparent"
        }`}
      >
        <Bullet
          done={task.done}
          collapsedWithChildren={task.hasChildren && task.collapsed}
          onPress={(event) => {
            actions.pressBullet(task.id, event);
          }}
          onActivate={() => {
            actions.zoomTo(task.id);
          }}
        />
        {/*
          A plain block, not a flex row: the today label and the row buttons float at the right
          of its first lines, so only the lines beside them are shorter and the rest of a long
          title uses the whole width. The buttons keep their place while hidden, so nothing
          moves when they show, and text never runs under them.
        */}
        <div
          className="min-w-0 flex-1 cursor-text pl-1"
          onMouseDown={(event) => {
            editFromEnd(event, task.id);
          }}
        >
          {(task.today || expandedWithChildren) && (
            <div className="float-right flex items-start gap-2 pl-2">
              {task.today && (
                <span className="mt-1 shrink-0 rounded bg-blue-500 px-1.5 text-xs leading-4 text-white select-none">
                  today
                </span>
              )}
              {expandedWithChildren && <RowButtons taskId={task.id} shown={current} dispatch={dispatch} />}
            </div>
          )}
          <TaskTitle taskId={task.id} title={task.title} actions={actions} />
        </div>
      </div>
    </>
  );
});

/** One visible task, followed by the marker of its hidden children. Redrawn only when its inputs change. */
export const TaskRow = memo(function TaskRow({
  taskNode: task,
  isDoing,
  actions,
  level,
  posInSet,
  setSize,
  current,
  dragged,
}: TaskRowProps) {
  const { dispatch } = actions;
  return (
    <>
      <div
        data-task-row=""
        data-task-id={task.id}
        role="treeitem"
        aria-level={level + 1}
        aria-posinset={posInSet}
        aria-setsize={setSize}
        aria-expanded={task.hasChildren ? !task.collapsed : undefined}
        aria-selected={current}
        aria-label={task.title}
        className={`group flex items-start rounded transition-[background-color,opacity] ${current ? "bg-gray-100 dark:bg-gray-800" : ""} ${
          dragged ? "opacity-40" : ""
        }`}
        style={{ paddingLeft: rowPadding(level) }}
      >
        <RowContent task={task} isDoing={isDoing} current={current} actions={actions} />
      </div>
      {showsHiddenChildMarker(task) && (
        <HiddenTasksMarker
          count={task.hiddenChildCount}
          depth={level + 1}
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
