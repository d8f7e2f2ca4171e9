import type { TaskAction } from "../actions/applyAction";
import { PanelButton, smallButton } from "./PanelButton";

// The filters over the whole list (the top-level tasks and their descendants), or, inside a
// zoom, over the zoomed task's descendants.
const filters = (taskId: string | null) => {
  const scope = taskId === null ? undefined : { taskId };
  return [
    ["todayに絞る", { type: "narrowDescendantsToToday", payload: scope }],
    ["完了を隠す", { type: "hideDoneChildren", payload: scope }],
    ["非表示のタスクを表示", { type: "showHiddenChildren", payload: scope }],
  ] as const satisfies readonly (readonly [string, TaskAction])[];
};

export function FilterBar({ scopeTaskId, dispatch }: { scopeTaskId: string | null; dispatch: (action: TaskAction) => unknown }) {
  return (
    <div className="flex shrink-0 flex-wrap gap-2">
      {filters(scopeTaskId).map(([label, action]) => (
        <PanelButton key={label} className={smallButton} onClick={() => dispatch(action)}>
          {label}
        </PanelButton>
      ))}
    </div>
  );
}
