import type { TaskList } from "../task";
import { type AddRowPayload, addRow, type SplitRowPayload, splitRow } from "./addRow";
import { type DeleteRowPayload, deleteRow } from "./deleteRow";
import { type DropRowPayload, dropRow } from "./dropRow";
import {
  hideDoneChildren,
  narrowDescendantsToToday,
  type ScopePayload,
  type ShowHiddenPayload,
  showHiddenChildren,
} from "./filters";
import { indent, type TaskIdPayload } from "./indent";
import { type SetDonePayload, setDone, toggleCollapse, toggleToday } from "./marks";
import { type MovePayload, move } from "./move";
import { outdent } from "./outdent";
import { type UpdateTitlePayload, updateTitle } from "./updateTitle";

/** Every change of the task tree, as handed to the task store's dispatch. */
export type TaskAction =
  | { type: "addRow"; payload: AddRowPayload }
  | { type: "splitRow"; payload: SplitRowPayload }
  | { type: "deleteRow"; payload: DeleteRowPayload }
  | { type: "updateTitle"; payload: UpdateTitlePayload }
  | { type: "indent"; payload: TaskIdPayload }
  | { type: "outdent"; payload: TaskIdPayload }
  | { type: "move"; payload: MovePayload }
  | { type: "dropRow"; payload: DropRowPayload }
  | { type: "setDone"; payload: SetDonePayload }
  | { type: "toggleToday"; payload: TaskIdPayload }
  | { type: "toggleCollapse"; payload: TaskIdPayload }
  | { type: "narrowDescendantsToToday"; payload?: ScopePayload }
  | { type: "hideDoneChildren"; payload?: ScopePayload }
  | { type: "showHiddenChildren"; payload?: ShowHiddenPayload };

/**
 * Applies the action to the list (and, where rows are judged by what is shown, the visible list).
 * Returns the very same list when nothing changes; derived fields are left to the caller.
 */
export function applyAction(list: TaskList, visible: TaskList, action: TaskAction): TaskList {
  switch (action.type) {
    case "addRow":
      return addRow(list, action.payload);
    case "splitRow":
      return splitRow(list, action.payload);
    case "deleteRow":
      return deleteRow(list, visible, action.payload);
    case "updateTitle":
      return updateTitle(list, action.payload);
    case "indent":
      return indent(list, visible, action.payload);
    case "outdent":
      return outdent(list, visible, action.payload);
    case "move":
      return move(list, visible, action.payload);
    case "dropRow":
      return dropRow(list, action.payload);
    case "setDone":
      return setDone(list, action.payload);
    case "toggleToday":
      return toggleToday(list, action.payload);
    case "toggleCollapse":
      return toggleCollapse(list, action.payload);
    case "narrowDescendantsToToday":
      return narrowDescendantsToToday(list, action.payload);
    case "hideDoneChildren":
      return hideDoneChildren(list, action.payload);
    case "showHiddenChildren":
      return showHiddenChildren(list, action.payload);
    default:
      console.warn("Unknown action type:", (action as { type: unknown }).type);
      return list;
  }
}
