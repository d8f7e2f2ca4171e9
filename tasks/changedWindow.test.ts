import fc from "fast-check";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { applyAction } from "./actions/applyAction";
import { type ChangedWindow, changedWindow, noteThrough, notedWindow } from "./changedWindow";
import { PROPERTY_TIMEOUT_MS, randomAction, randomTree } from "./testing/arbitraries";
import type { TaskList } from "./task";
import { rowChanges } from "./undo/rowChanges";
import { nextViewState, type TaskViewState, viewState } from "./viewState";

beforeEach(() => {
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});
afterEach(() => {
  vi.restoreAllMocks();
});

// Every record outside the window is the very record at the same place counted from its end.
function expectCovers(before: TaskList, after: TaskList, window: ChangedWindow): void {
  const tail = before.length - window.oldEnd;
  expect(after.length - window.newEnd).toBe(tail);
  expect(window.start).toBeLessThanOrEqual(Math.min(window.oldEnd, window.newEnd));
  for (let k = 0; k < window.start; k++) expect(after[k]).toBe(before[k]);
  for (let s = 0; s < tail; s++) expect(after[after.length - 1 - s]).toBe(before[before.length - 1 - s]);
}

// Copies carry no notes: whatever compares them walks the whole lists.
const unnoted = (list: TaskList): TaskList => [...list];

it("notes windows that hold every record a change replaced, which the comparisons then trust", () => {
  fc.assert(
    fc.property(randomTree, fc.array(randomAction, { minLength: 5, maxLength: 40 }), (tree, actions) => {
      const states: TaskViewState[] = [viewState(tree)];
      for (const makeAction of actions) {
        const state = states.at(-1) as TaskViewState;
        const raw = applyAction(state.taskList, state.visibleTaskList, makeAction(state.taskList));
        if (raw === state.taskList) continue;
        // An action's own note, where it left one.
        const byAction = notedWindow(state.taskList, raw);
        if (byAction !== undefined) expectCovers(state.taskList, raw, byAction);
        // The view state's note, for the list with its derived fields brought up to date.
        const next = nextViewState(state, raw);
        expectCovers(state.taskList, next.taskList, changedWindow(state.taskList, next.taskList));
        expect(rowChanges(state.taskList, next.taskList)).toEqual(rowChanges(unnoted(state.taskList), unnoted(next.taskList)));
        states.push(next);
      }
      // Two changes in a row, taken as one. Latest first: the note replaces that of the last list.
      for (let k = states.length - 1; k >= 2; k--) {
        const [first, middle, last] = states.slice(k - 2, k + 1).map((state) => state.taskList) as [TaskList, TaskList, TaskList];
        noteThrough(first, middle, last);
        expectCovers(first, last, notedWindow(first, last) as ChangedWindow);
        expect(rowChanges(first, last)).toEqual(rowChanges(unnoted(first), unnoted(last)));
      }
    }),
    { numRuns: 500 },
  );
}, PROPERTY_TIMEOUT_MS);
