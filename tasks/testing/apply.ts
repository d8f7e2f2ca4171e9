import { type TaskAction, applyAction } from "../actions/applyAction";
import type { TaskList } from "../task";
import { refreshDerived, visibleTasks } from "../tree";
import { checkInvariants } from "./invariants";
import { expect } from "vitest";
import { expected, outline, render } from "./outline";

/** Applies an action to an outline as the store's dispatch does, checking the invariants after. */
export function applyToOutline(text: string, action: TaskAction): { before: TaskList; after: TaskList; text: string } {
  const before = outline(text);
  const after = refreshDerived(applyAction(before, visibleTasks(before), action));
  checkInvariants(after);
  return { before, after, text: render(after) };
}

export const UNCHANGED = "unchanged";

/** Checks the outline after the action, or that the very same list came back. */
export function expectOutcome(before: string, action: TaskAction, after: string): void {
  const result = applyToOutline(before, action);
  if (after === UNCHANGED) expect(result.after).toBe(result.before);
  else expect(result.text).toBe(expected(after));
}
