import { describe, it } from "vitest";
import { expectOutcome, UNCHANGED } from "../testing/apply";
import type { DeleteRowPayload } from "./deleteRow";

describe("deleteRow", () => {
  it.each<{ name: string; before: string; payload: DeleteRowPayload; after: string }>([
    {
      name: "joins a row onto the row above",
      before: "A a0\nB a1\nC a2",
      payload: { taskId: "B", direction: "before" },
      after: "AB(A) a0\nC a2",
    },
    {
      name: "joins the row below onto this one",
      before: "A a0\nB a1\nC a2",
      payload: { taskId: "B", direction: "after" },
      after: "A a0\nBC(B) a1",
    },
    {
      name: "changes nothing before the first visible row",
      before: "A a0\nB a1",
      payload: { taskId: "A", direction: "before" },
      after: UNCHANGED,
    },
    {
      name: "changes nothing after the last visible row",
      before: "A a0\nB a1\n  B1 a0 hidden",
      payload: { taskId: "B", direction: "after" },
      after: UNCHANGED,
    },
    {
      name: "never deletes the timer's task",
      before: "A a0\nB a1",
      payload: { taskId: "B", direction: "before", doingTaskId: "B" },
      after: UNCHANGED,
    },
    {
      name: "never deletes the timer's task as the row below either",
      before: "A a0\nB a1",
      payload: { taskId: "A", direction: "after", doingTaskId: "B" },
      after: UNCHANGED,
    },
    {
      name: "refuses to join a task with children into a collapsed row",
      before: "A a0 collapsed\n  A1 a0\nB a1\n  B1 a0",
      payload: { taskId: "B", direction: "before" },
      after: UNCHANGED,
    },
    {
      name: "joins a childless task into a collapsed row",
      before: "A a0 collapsed\n  A1 a0\nB a1",
      payload: { taskId: "B", direction: "before" },
      after: "AB(A) a0 collapsed\n  A1 a0",
    },
    {
      name: "joins a first child with children into its parent, which adopts the later siblings after them",
      before: `
        P a0
          f a0
            f1 a0
            f2 a1
          g a1
          h a2
      `,
      payload: { taskId: "f", direction: "before" },
      after: `
        Pf(P) a0
          f1 a0
          f2 a0V
          g a1
          h a2
      `,
    },
    {
      name: "puts the parent's hidden children first when joining a child into it",
      before: `
        P a0
          h0 a0 hidden
          f a1
            f1 a0
          g a2
          h3 a3 hidden
      `,
      payload: { taskId: "f", direction: "before" },
      after: `
        Pf(P) a0
          h0 a0 hidden
          h3 a3 hidden
          f1 a4
          g a5
      `,
    },
    {
      name: "hands the children of a task joined into a deeper row to its previous sibling",
      before: `
        S a0
          s1 a0
        X a1
          x1 a0
            x1a a0
          x2 a1
      `,
      payload: { taskId: "X", direction: "before" },
      after: `
        S a0
          s1X(s1) a0
          x1 a1
            x1a a0
          x2 a2
      `,
    },
    {
      name: "hands the children to the row above itself when it stands at the same depth",
      before: `
        A a0
        B a1
          B1 a0
      `,
      payload: { taskId: "B", direction: "before" },
      after: `
        AB(A) a0
          B1 a0
      `,
    },
    {
      name: "joins across hidden rows, keying the children after the hidden last child",
      before: `
        S a0
          s1 a0
          s2 a1 hidden
        H a1 hidden
        X a2
          x1 a0
      `,
      payload: { taskId: "X", direction: "before" },
      after: `
        S a0
          s1X(s1) a0
          s2 a1 hidden
          x1 a2
        H a1 hidden
      `,
    },
  ])("$name", ({ before, payload, after }) => {
    expectOutcome(before, { type: "deleteRow", payload }, after);
  });
});
