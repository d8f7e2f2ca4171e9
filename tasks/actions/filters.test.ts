import { describe, expect, it } from "vitest";
import { applyToOutline, expectOutcome, UNCHANGED } from "../testing/apply";
import { visibilityIds, visibleTasks } from "../tree";
import type { TaskAction } from "./applyAction";

const branch = `
  A a0
    A1 a0 today
    A2 a1
      A2a a0 today
    A3 a2
      A3a a0
  B a1
`;

describe("narrowDescendantsToToday", () => {
  it.each<{ name: string; before: string; taskId?: string; after: string }>([
    {
      name: "hides what leads to no today task, with its descendants, never the scope's own task",
      before: branch,
      taskId: "A",
      after: `
        A a0
          A1 a0 today
          A2 a1
            A2a a0 today
          A3 a2 hidden
            A3a a0 hidden
        B a1
      `,
    },
    {
      name: "keeps whole today subtrees",
      before: "T a0 today\n  T1 a0\n    T1a a0\nU a1",
      after: "T a0 today\n  T1 a0\n    T1a a0\nU a1 hidden",
    },
    {
      name: "without a task id and without today tasks hides everything",
      before: "A a0\n  A1 a0\nB a1",
      after: "A a0 hidden\n  A1 a0 hidden\nB a1 hidden",
    },
    {
      name: "changes nothing when everything is already kept or hidden",
      before: branch.replace("A3 a2", "A3 a2 hidden").replace("A3a a0", "A3a a0 hidden"),
      taskId: "A",
      after: UNCHANGED,
    },
    { name: "ignores a missing task", before: branch, taskId: "nope", after: UNCHANGED },
  ])("$name", ({ before, taskId, after }) => {
    expectOutcome(
      before,
      { type: "narrowDescendantsToToday", payload: taskId === undefined ? undefined : { taskId } },
      after,
    );
  });

  it("leaves only the top-level marker's count when nothing is for today", () => {
    const { after } = applyToOutline("A a0\n  A1 a0\nB a1", { type: "narrowDescendantsToToday" });
    expect(visibleTasks(after)).toEqual([]);
    expect(visibilityIds(after).hiddenRootCount).toBe(2);
  });
});

describe("hideDoneChildren", () => {
  it.each<{ name: string; before: string; payload?: { taskId: string }; after: string }>([
    {
      name: "hides the done children of a task, not a done grandchild under an open child",
      before: "P a0\n  a a0 done\n  b a1\n    b1 a0 done\nQ a1 done",
      payload: { taskId: "P" },
      after: "P a0\n  a a0 done hidden\n  b a1\n    b1 a0 done\nQ a1 done",
    },
    {
      name: "without a task id hides done top-level tasks only",
      before: "P a0\n  a a0 done\nQ a1 done",
      after: "P a0\n  a a0 done\nQ a1 done hidden",
    },
    {
      name: "changes nothing without done children",
      before: "P a0\n  a a0\n    a1 a0 done",
      payload: { taskId: "P" },
      after: UNCHANGED,
    },
  ])("$name", ({ before, payload, after }) => {
    expectOutcome(before, { type: "hideDoneChildren", payload }, after);
  });
});

describe("showHiddenChildren", () => {
  const manyHidden = [
    "P a0",
    ...Array.from({ length: 25 }, (_, k) => `  c${String(k).padStart(2, "0")} a${k.toString(36)} hidden`),
  ].join("\n");

  it("shows hidden children ten at a time, in list order", () => {
    const action: TaskAction = { type: "showHiddenChildren", payload: { taskId: "P", limit: 10 } };
    const { after } = applyToOutline(manyHidden, action);
    expect(after[0]?.hiddenChildCount).toBe(15);
    expect(visibleTasks(after).map((t) => t.id)).toEqual([
      "P",
      ...Array.from({ length: 10 }, (_, k) => `c${String(k).padStart(2, "0")}`),
    ]);
  });

  it.each<{ name: string; before: string; payload?: { taskId?: string; limit?: number }; after: string }>([
    {
      name: "shows a child again but not the grandchildren hidden with it",
      before: "P a0\n  a a0 hidden\n    a1 a0 hidden",
      payload: { taskId: "P" },
      after: "P a0\n  a a0\n    a1 a0 hidden",
    },
    {
      name: "without a task id shows hidden top-level tasks up to the limit",
      before: "A a0 hidden\n  A1 a0 hidden\nB a1 hidden\nC a2 hidden",
      payload: { limit: 2 },
      after: "A a0\n  A1 a0 hidden\nB a1\nC a2 hidden",
    },
    { name: "changes nothing when nothing is hidden", before: "P a0\n  a a0", after: UNCHANGED },
  ])("$name", ({ before, payload, after }) => {
    expectOutcome(before, { type: "showHiddenChildren", payload }, after);
  });
});
