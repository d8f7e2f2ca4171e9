import fc from "fast-check";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PROPERTY_TIMEOUT_MS, randomAction, randomTree } from "../testing/arbitraries";
import { checkInvariants } from "../testing/invariants";
import { refreshDerived, visibleTasks } from "../tree";
import { applyAction } from "./applyAction";

beforeEach(() => {
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});
afterEach(() => {
  vi.restoreAllMocks();
});

describe("every action on any tree", () => {
  it("keeps the invariants, never changes the old list, and returns it exactly when nothing changed", () => {
    fc.assert(
      fc.property(randomTree, fc.array(randomAction, { minLength: 5, maxLength: 40 }), (tree, actions) => {
        let list = tree;
        for (const makeAction of actions) {
          const action = makeAction(list);
          const before = structuredClone(list);
          const result = refreshDerived(applyAction(list, visibleTasks(list), action));
          expect(list).toEqual(before);
          checkInvariants(result);
          if (result !== list) expect(result).not.toEqual(list);
          list = result;
        }
      }),
      { numRuns: 1000 },
    );
  }, PROPERTY_TIMEOUT_MS);
});
