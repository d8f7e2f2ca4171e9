import type { TaskAction } from "../actions/applyAction";
import { PanelButton, smallButton } from "./PanelButton";

// The filters over the whole list: they act on the top-level tasks and their descendants.
const FILTERS = [
  ["todayに絞る", { type: "narrowDescendantsToToday" }],
  ["完了を隠す", { type: "hideDoneChildren" }],
  ["非表示のタスクを表示", { type: "showHiddenChildren" }],
] as const satisfies readonly (readonly [string, TaskAction])[];

export function FilterBar({ dispatch }: { dispatch: (action: TaskAction) => unknown }) {
  return (
    <div className="flex shrink-0 flex-wrap gap-2">
      {FILTERS.map(([label, action]) => (
        <PanelButton key={label} className={smallButton} onClick={() => dispatch(action)}>
          {label}
        </PanelButton>
      ))}
    </div>
  );
}
