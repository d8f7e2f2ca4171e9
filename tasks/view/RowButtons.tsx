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
 * Shown while the pointer is over the row or the row holds the focus, laid over the end of the
 * row so that they never take width from the title: showing them moves nothing.
 */
export function RowButtons({ taskId, dispatch }: { taskId: string; dispatch: (action: TaskAction) => unknown }) {
  return (
    <div className="invisible col-start-1 row-start-1 flex gap-1 self-start justify-self-end rounded bg-gray-200 py-0.5 pl-2 transition-colors group-focus-within:visible group-focus-within:bg-gray-100 group-hover:visible dark:bg-surface-dark dark:group-focus-within:bg-gray-800">
      {rowFilters(taskId).map(([label, action]) => (
        <PanelButton key={label} className={smallButton} onClick={() => dispatch(action)}>
          {label}
        </PanelButton>
      ))}
    </div>
  );
}
