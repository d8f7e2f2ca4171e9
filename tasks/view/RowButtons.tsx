import type { TaskAction } from "../actions/applyAction";
import { PanelButton, smallButton } from "./PanelButton";

// The filters over one task's descendants.
const rowFilters = (taskId: string) =>
  [
    ["todayに絞る", { type: "narrowDescendantsToToday", payload: { taskId } }],
    ["完了を隠す", { type: "hideDoneChildren", payload: { taskId } }],
    ["子を表示", { type: "showHiddenChildren", payload: { taskId } }],
  ] as const satisfies readonly (readonly [string, TaskAction])[];

/**
 * Shown while the pointer is over the row or the row holds the focus, after the title and its
 * today label. They keep their place while hidden, so showing them moves nothing and never
 * covers the title's end or its caret. A press between the buttons leaves the caret in the title.
 */
export function RowButtons({
  taskId,
  shown,
  dispatch,
}: {
  taskId: string;
  /** The row holds the focus: the buttons show without the pointer. */
  shown: boolean;
  dispatch: (action: TaskAction) => unknown;
}) {
  return (
    <div
      data-row-buttons=""
      className={`${shown ? "visible" : "invisible"} flex shrink-0 gap-1 py-0.5 group-hover:visible`}
      onMouseDown={(event) => {
        event.preventDefault();
      }}
    >
      {rowFilters(taskId).map(([label, action]) => (
        <PanelButton key={label} className={smallButton} onClick={() => dispatch(action)}>
          {label}
        </PanelButton>
      ))}
    </div>
  );
}
