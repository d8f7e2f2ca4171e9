import type { TaskAction } from "../actions/applyAction";
import { PanelButton, smallButton } from "./PanelButton";

// The filters over one task's descendants.
const rowFilters = (taskId: string) =>
  [
    ["todayに絞る", { type: "narrowDescendantsToToday", payload: { taskId } }],
    ["完了を隠す", { type: "hideDoneChildren", payload: { taskId } }],
    ["子を表示", { type: "showHiddenChildren", payload: { taskId } }],
  ] as const satisfies readonly (readonly [string, TaskAction])[];

/** Shown while the pointer is over the row or the row holds the focus; they keep their space meanwhile, so nothing shifts. */
export function RowButtons({ taskId, dispatch }: { taskId: string; dispatch: (action: TaskAction) => unknown }) {
  return (
    <div className="invisible ml-2 flex shrink-0 gap-1 pt-0.5 group-focus-within:visible group-hover:visible">
      {rowFilters(taskId).map(([label, action]) => (
        <PanelButton key={label} className={smallButton} onClick={() => dispatch(action)}>
          {label}
        </PanelButton>
      ))}
    </div>
  );
}
