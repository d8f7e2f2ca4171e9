import { describe, expect, it } from "vitest";
import type { TaskAction } from "../actions/applyAction";
import { checkInvariants } from "../testing/invariants";
import { expected, outline, render } from "../testing/outline";
import { refreshDerived, visibleTasks } from "../tree";
import { applyActionInZoom } from "./zoomedActions";
import { zoomedRows } from "./zoomedRows";

const UNCHANGED = "unchanged";

// Zoomed into Z: P and Q lie outside the branch.
const tree = `
  P a0
  Z a1
    Z1 a0
      Z1a a0
    Z2 a1
  Q a2
`;

describe("the keys inside a zoom", () => {
  it.each<{ name: string; action: TaskAction; after: string; before?: string }>([
    { name: "a child of the top cannot be outdented out of the branch", action: { type: "outdent", payload: { taskId: "Z1" } }, after: UNCHANGED },
    { name: "the top itself cannot be outdented", action: { type: "outdent", payload: { taskId: "Z" } }, after: UNCHANGED, before: "P a0\n  Z a0\n    Z1 a0" },
    {
      name: "a grandchild can be outdented within it",
      action: { type: "outdent", payload: { taskId: "Z1a" } },
      after: "P a0\nZ a1\n  Z1 a0\n  Z1a a0V\n  Z2 a1\nQ a2",
    },
    { name: "the first child cannot move up out of it", action: { type: "move", payload: { taskId: "Z1", direction: "up" } }, after: UNCHANGED },
    { name: "the last row cannot move down out of it", action: { type: "move", payload: { taskId: "Z2", direction: "down" } }, after: UNCHANGED },
    { name: "the top cannot move", action: { type: "move", payload: { taskId: "Z", direction: "up" } }, after: UNCHANGED },
    { name: "the top cannot be indented", action: { type: "indent", payload: { taskId: "Z" } }, after: UNCHANGED },
    {
      name: "moves inside work as usual",
      action: { type: "move", payload: { taskId: "Z2", direction: "up" } },
      after: "P a0\nZ a1\n  Z2 Zz\n  Z1 a0\n    Z1a a0\nQ a2",
    },
    {
      name: "Enter on the top adds its first child",
      action: { type: "addRow", payload: { targetId: "Z", title: "", direction: "after" } },
      after: 'P a0\nZ a1\n  ""* Zz\n  Z1 a0\n    Z1a a0\n  Z2 a1\nQ a2',
    },
    {
      name: "Enter inside the top's title splits off its first child",
      action: { type: "splitRow", payload: { targetId: "Z", updatedTitle: "", addedTitle: "Z", direction: "after" } },
      after: '""(Z) a1\n  Z* Zz\n  Z1 a0\n    Z1a a0\n  Z2 a1',
      before: "Z a1\n  Z1 a0\n    Z1a a0\n  Z2 a1",
    },
    {
      name: "Enter on a collapsed top opens it",
      action: { type: "addRow", payload: { targetId: "Z", title: "", direction: "after" } },
      after: 'Z a1\n  ""* Zz\n  Z1 a0',
      before: "Z a1 collapsed\n  Z1 a0",
    },
    { name: "no copy is made above the top", action: { type: "addRow", payload: { targetId: "Z", title: "Z", direction: "before" } }, after: UNCHANGED },
    { name: "Backspace at the top's start joins nothing", action: { type: "deleteRow", payload: { taskId: "Z", direction: "before" } }, after: UNCHANGED },
    { name: "no drop lands at the top level", action: { type: "dropRow", payload: { taskId: "Z1", parentId: null, afterId: "Z" } }, after: UNCHANGED },
    { name: "the top is not dropped", action: { type: "dropRow", payload: { taskId: "Z", parentId: "P", afterId: null } }, after: UNCHANGED },
  ])("$name", ({ action, after, before = tree }) => {
    const list = outline(before);
    const rows = zoomedRows(list, visibleTasks(list), "Z");
    const result = applyActionInZoom(list, rows, "Z", action);
    if (after === UNCHANGED) {
      expect(result).toBe(list);
      return;
    }
    const refreshed = refreshDerived(result);
    checkInvariants(refreshed);
    expect(render(refreshed)).toBe(expected(after));
  });
});

describe("the rows of a zoom", () => {
  it.each<{ name: string; before: string; rows: string[] }>([
    { name: "the task and its shown branch", before: tree, rows: ["Z", "Z1", "Z1a", "Z2"] },
    { name: "filters apply inside it", before: "Z a0\n  Z1 a0 hidden\n  Z2 a1\n    Z2a a0 collapsed\n      x a0", rows: ["Z", "Z2", "Z2a"] },
    { name: "a task a filter hid is still shown as the top", before: "P a0 collapsed\n  Z a0 hidden\n    Z1 a0\n    Z2 a1 hidden", rows: ["Z", "Z1"] },
    { name: "a collapsed top shows alone", before: "Z a0 collapsed\n  Z1 a0", rows: ["Z"] },
  ])("$name", ({ before, rows }) => {
    const list = outline(before);
    expect(zoomedRows(list, visibleTasks(list), "Z").map((task) => task.id)).toEqual(rows);
  });

  it("without a zoom, or zoomed into a task that is gone, are the visible rows", () => {
    const list = outline(tree);
    const visible = visibleTasks(list);
    expect(zoomedRows(list, visible, null)).toBe(visible);
    expect(zoomedRows(list, visible, "gone")).toBe(visible);
  });
});
