import { describe, it } from "vitest";
import { expectOutcome, UNCHANGED } from "../testing/apply";
import type { DropRowPayload } from "./dropRow";

const tree = `
  A a0
    A1 a0
      A1a a0
    A2 a1
  B a1
    B1 a0
`;

describe("dropRow", () => {
  it.each<{ name: string; before: string; payload: DropRowPayload; after: string }>([
    {
      name: "a branch under a new parent, after a sibling: keyed after it, the block one level deeper",
      before: tree,
      payload: { taskId: "A1", parentId: "B", afterId: "B1" },
      after: "A a0\n  A2 a1\nB a1\n  B1 a0\n  A1 a1\n    A1a a0",
    },
    {
      name: "first under a parent: keyed before its first child",
      before: tree,
      payload: { taskId: "A2", parentId: "B", afterId: null },
      after: "A a0\n  A1 a0\n    A1a a0\nB a1\n  A2 Zz\n  B1 a0",
    },
    {
      name: "to the top level, between two tasks",
      before: tree,
      payload: { taskId: "A1a", parentId: null, afterId: "A" },
      after: "A a0\n  A1 a0\n  A2 a1\nA1a a0V\nB a1\n  B1 a0",
    },
    {
      name: "a collapsed parent takes its hidden children along",
      before: "A a0 collapsed\n  A1 a0\nB a1",
      payload: { taskId: "A", parentId: "B", afterId: null },
      after: "B a1\n  A a0 collapsed\n    A1 a0",
    },
    {
      name: "after a sibling that hidden siblings follow: keyed between the sibling and the hidden one",
      before: "P a0\n  X a0\n  H a1 hidden\nY a1",
      payload: { taskId: "Y", parentId: "P", afterId: "X" },
      after: "P a0\n  X a0\n  Y a0V\n  H a1 hidden",
    },
    { name: "into itself is refused", before: tree, payload: { taskId: "A", parentId: "A", afterId: null }, after: UNCHANGED },
    {
      name: "into its own descendant is refused",
      before: tree,
      payload: { taskId: "A", parentId: "A1", afterId: "A1a" },
      after: UNCHANGED,
    },
    {
      name: "at its own place changes nothing",
      before: tree,
      payload: { taskId: "A2", parentId: "A", afterId: "A1" },
      after: UNCHANGED,
    },
    {
      name: "a sibling that is not a child of the parent is refused",
      before: tree,
      payload: { taskId: "B1", parentId: "A", afterId: "B" },
      after: UNCHANGED,
    },
    { name: "an unknown parent is refused", before: tree, payload: { taskId: "B1", parentId: "gone", afterId: null }, after: UNCHANGED },
  ])("$name", ({ before, payload, after }) => {
    expectOutcome(before, { type: "dropRow", payload }, after);
  });
});
