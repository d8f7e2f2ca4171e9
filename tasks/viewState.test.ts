import fc from "fast-check";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { applyAction } from "./actions/applyAction";
import { randomAction, randomTree } from "./testing/arbitraries";
import type { TaskList } from "./task";
import { refreshDerived } from "./tree";
import { nextViewState, viewState } from "./viewState";

beforeEach(() => {
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});
afterEach(() => {
  vi.restoreAllMocks();
});

// Trees with nothing hidden or collapsed as well, where the rows are the list itself.
const nothingHidden = (tree: TaskList) => refreshDerived(tree.map((task) => ({ ...task, hidden: false, collapsed: false })));
const trees = fc.oneof(randomTree, randomTree.map(nothingHidden));

it("follows every action to the state a full recomputation gives, keeping what did not change", () => {
  fc.assert(
    fc.property(trees, fc.array(randomAction, { minLength: 5, maxLength: 40 }), (tree, actions) => {
      let state = viewState(tree);
      for (const makeAction of actions) {
        const action = makeAction(state.taskList);
        const result = applyAction(state.taskList, state.visibleTaskList, action);
        if (result === state.taskList) continue;
        const next = nextViewState(state, result);
        expect(next).toEqual(viewState(refreshDerived(result)));
        // Views tell a change by identity: what stays the same must stay the very same.
        if (next.visibleTaskList !== state.visibleTaskList) expect(next.visibleTaskList).not.toEqual(state.visibleTaskList);
        if (next.hiddenTaskIds !== state.hiddenTaskIds) expect(next.hiddenTaskIds).not.toEqual(state.hiddenTaskIds);
        if (next.collapsedTaskIds !== state.collapsedTaskIds) expect(next.collapsedTaskIds).not.toEqual(state.collapsedTaskIds);
        state = next;
      }
    }),
    { numRuns: 1000 },
  );
  // A thousand random histories take seconds on a busy machine.
}, 60_000);
