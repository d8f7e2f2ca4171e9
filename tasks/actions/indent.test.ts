import { describe, it } from "vitest";
import { expectOutcome, UNCHANGED } from "../testing/apply";

describe("indent", () => {
  it.each([
    {
      name: "of a first child changes nothing",
      before: "P a0\n  A a0",
      taskId: "A",
      after: UNCHANGED,
    },
    {
      name: "under a collapsed previous sibling changes nothing",
      before: "A a0 collapsed\n  A1 a0\nX a1",
      taskId: "X",
      after: UNCHANGED,
    },
    {
      name: "after a childless sibling gives the first key under it, the block moving along",
      before: "A a0\nX a1\n  X1 a0",
      taskId: "X",
      after: "A a0\n  X a0\n    X1 a0",
    },
    {
      name: "keys the task after the new parent's hidden last child",
      before: "A a0\n  A1 a0\n  A2 a1 hidden\nX a1",
      taskId: "X",
      after: "A a0\n  A1 a0\n  A2 a1 hidden\n  X a2",
    },
    {
      name: "skips hidden earlier siblings, which then follow the moved block",
      before: "A a0\nH a1 hidden\nX a2",
      taskId: "X",
      after: "A a0\n  X a0\nH a1 hidden",
    },
    {
      name: "of a hidden task changes nothing",
      before: "A a0\nX a1 hidden",
      taskId: "X",
      after: UNCHANGED,
    },
  ])("$name", ({ before, taskId, after }) => {
    expectOutcome(before, { type: "indent", payload: { taskId } }, after);
  });
});
