import { describe, expect, it } from "vitest";
import type { StoredTask } from "../foundation/records";
import { createTask } from "./task";
import { expected, outline, render } from "./testing/outline";
import { flattenTasks, refreshDerived, visibilityIds, visibleTasks } from "./tree";

const row = (id: string, parent_id: string | null, position: string, done_at: string | null = null): StoredTask => ({
  id,
  parent_id,
  position,
  title: id,
  done_at,
  today: false,
  created_at: "2026-01-01T00:00:00.000Z",
  updated_at: "2026-01-01T00:00:00.000Z",
});

describe("flattenTasks", () => {
  it("orders siblings by key, stably, and leaves out rows without a reachable parent", () => {
    const rows = [
      row("B", null, "a1"),
      row("orphan", "gone", "a0"),
      row("orphanChild", "orphan", "a0"),
      row("loop1", "loop2", "a0"),
      row("loop2", "loop1", "a0"),
      row("A2", "A", "a0"),
      row("A", null, "a0"),
      row("A1", "A", "a0"),
      row("A0", "A", "Zz"),
    ];
    expect(render(flattenTasks(rows, new Set(), new Set()))).toBe(expected("A a0\n  A0 Zz\n  A2 a0\n  A1 a0\nB a1"));
  });

  it("marks remembered ids, ignoring a collapsed id of a task without children and ids of missing tasks", () => {
    const rows = [row("A", null, "a0"), row("A1", "A", "a0"), row("B", null, "a1")];
    const list = flattenTasks(rows, new Set(["A1", "deleted"]), new Set(["A", "B", "deleted"]));
    expect(render(list)).toBe(expected("A a0 collapsed\n  A1 a0 hidden\nB a1"));
    expect(visibilityIds(list)).toEqual({ hiddenTaskIds: ["A1"], collapsedTaskIds: ["A"], hiddenRootCount: 0 });
  });

  it("reads any stored done_at as done", () => {
    const [task] = flattenTasks([row("A", null, "a0", "garbage")], new Set(), new Set());
    expect(task?.done).toBe(true);
  });

  it("copes with a deep chain", () => {
    const rows = Array.from({ length: 20_000 }, (_, k) => row(`t${k}`, k === 0 ? null : `t${k - 1}`, "a0"));
    expect(flattenTasks(rows, new Set(), new Set()).at(-1)?.depth).toBe(19_999);
  });
});

describe("refreshDerived", () => {
  it("counts children and hidden children and keeps the records that did not change", () => {
    const list = outline("P a0\n  a a0\n  b a1 hidden\nH a1 hidden\nQ a2");
    expect(list.map((t) => [t.id, t.hasChildren, t.hiddenChildCount])).toEqual([
      ["P", true, 1],
      ["a", false, 0],
      ["b", false, 0],
      ["H", false, 0],
      ["Q", false, 0],
    ]);
    expect(refreshDerived(list)).toBe(list);
    const withoutB = list.filter((t) => t.id !== "b");
    const refreshed = refreshDerived(withoutB);
    expect(refreshed[0]?.hiddenChildCount).toBe(0);
    expect(refreshed.slice(1)).toEqual(withoutB.slice(1));
    expect(refreshed[1]).toBe(withoutB[1]);
  });

  it("clears collapsed on a task that lost its children", () => {
    const list = outline("P a0 collapsed\n  a a0");
    expect(refreshDerived(list.slice(0, 1))[0]?.collapsed).toBe(false);
  });
});

describe("visibleTasks and visibilityIds", () => {
  it("drops hidden subtrees whatever their own flags, and the rows below a collapsed task", () => {
    const list = outline(`
      A a0 hidden
        A1 a0
      B a1 collapsed
        B1 a0
          B1a a0 hidden
      C a2
        C1 a0 hidden
        C2 a1
    `);
    expect(visibleTasks(list).map((t) => t.id)).toEqual(["B", "C", "C2"]);
    expect(visibilityIds(list)).toEqual({
      hiddenTaskIds: ["A", "B1a", "C1"],
      collapsedTaskIds: ["B"],
      hiddenRootCount: 1,
    });
  });

  it("shows a subtree again, with the descendants' own flags, once the hidden flag is cleared", () => {
    const list = outline("A a0 hidden\n  A1 a0\n  A2 a1 hidden");
    const shown = [{ ...(list[0] as (typeof list)[0]), hidden: false }, ...list.slice(1)];
    expect(visibleTasks(shown).map((t) => t.id)).toEqual(["A", "A1"]);
  });
});

describe("createTask", () => {
  it("makes a blank top-level task with a fresh id and equal timestamps", () => {
    const task = createTask({ title: "x", depth: 2 });
    expect(task).toMatchObject({
      parent_id: null,
      position: "a0",
      title: "x",
      depth: 2,
      done: false,
      done_at: null,
      today: false,
    });
    expect(task.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(task.created_at).toBe(task.updated_at);
    expect(createTask().id).not.toBe(task.id);
  });
});
