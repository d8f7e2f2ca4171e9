import { describe, it } from "vitest";
import { expectOutcome, UNCHANGED } from "../testing/apply";
import type { MovePayload } from "./move";

const twoBranches = `
  A a0
    A1 a0
    A2 a1
  B a1
    B1 a0
    B2 a1
`;

describe("move", () => {
  it.each<{ name: string; before: string; payload: MovePayload; after: string }>([
    {
      name: "up past a sibling, with its block",
      before: "A a0\nB a1\n  B1 a0",
      payload: { taskId: "B", direction: "up" },
      after: "B Zz\n  B1 a0\nA a0",
    },
    {
      name: "up past a sibling keys against the hidden sibling before it",
      before: "H a0 hidden\nA a1\nX a2",
      payload: { taskId: "X", direction: "up" },
      after: "H a0 hidden\nX a0V\nA a1",
    },
    {
      name: "up from a first child makes it the last child of the parent's previous sibling",
      before: twoBranches,
      payload: { taskId: "B1", direction: "up" },
      after: "A a0\n  A1 a0\n  A2 a1\n  B1 a2\nB a1\n  B2 a1",
    },
    {
      name: "up from a first child refuses a collapsed previous sibling of the parent",
      before: "A a0 collapsed\n  A1 a0\nB a1\n  B1 a0",
      payload: { taskId: "B1", direction: "up" },
      after: UNCHANGED,
    },
    {
      name: "up from a first child refuses when the parent has no previous sibling",
      before: twoBranches,
      payload: { taskId: "A1", direction: "up" },
      after: UNCHANGED,
    },
    {
      name: "up from the first visible row changes nothing",
      before: "H a0 hidden\nA a1",
      payload: { taskId: "A", direction: "up" },
      after: UNCHANGED,
    },
    {
      name: "down past a sibling keys against the hidden sibling after it",
      before: "X a0\n  X1 a0\nA a1\nH a2 hidden",
      payload: { taskId: "X", direction: "down" },
      after: "A a1\nX a1V\n  X1 a0\nH a2 hidden",
    },
    {
      name: "down from a last child makes it the first child of the parent's next sibling",
      before: twoBranches,
      payload: { taskId: "A2", direction: "down" },
      after: "A a0\n  A1 a0\nB a1\n  A2 Zz\n  B1 a0\n  B2 a1",
    },
    {
      name: "down from a last child refuses a collapsed next sibling of the parent",
      before: "A a0\n  A1 a0\nB a1 collapsed\n  B1 a0",
      payload: { taskId: "A1", direction: "down" },
      after: UNCHANGED,
    },
    {
      name: "down refuses when the next visible row is two levels higher",
      before: "A a0\n  A1 a0\n    A1a a0\nB a1",
      payload: { taskId: "A1a", direction: "down" },
      after: UNCHANGED,
    },
    {
      name: "down from the last visible row changes nothing",
      before: "A a0\nB a1\n  B1 a0 hidden",
      payload: { taskId: "B", direction: "down" },
      after: UNCHANGED,
    },
  ])("$name", ({ before, payload, after }) => {
    expectOutcome(before, { type: "move", payload }, after);
  });
});
