import { describe, it } from "vitest";
import { expectOutcome, UNCHANGED } from "../testing/apply";

describe("outdent", () => {
  it.each([
    {
      name: "of a top-level task changes nothing",
      before: "A a0",
      taskId: "A",
      after: UNCHANGED,
    },
    {
      name: "of a middle child adopts its visible later siblings; a hidden one stays, before the block",
      before: `
        P a0
          a a0
          b a1
            b1 a0
          c a2 hidden
          d a3
        Q a1
      `,
      taskId: "b",
      after: `
        P a0
          a a0
          c a2 hidden
        b a0V
          b1 a2
          d a3
        Q a1
      `,
    },
    {
      name: "of a collapsed task with visible later siblings changes nothing",
      before: "P a0\n  a a0 collapsed\n    a1 a0\n  b a1",
      taskId: "a",
      after: UNCHANGED,
    },
    {
      name: "of a collapsed last child works",
      before: "P a0\n  a a0\n  b a1 collapsed\n    b1 a0",
      taskId: "b",
      after: "P a0\n  a a0\nb a1 collapsed\n  b1 a0",
    },
    {
      name: "keeps a deeper block's shape",
      before: "P a0\n  Q a0\n    R a0\n      R1 a0\nZ a1",
      taskId: "R",
      after: "P a0\n  Q a0\n  R a1\n    R1 a0\nZ a1",
    },
  ])("$name", ({ before, taskId, after }) => {
    expectOutcome(before, { type: "outdent", payload: { taskId } }, after);
  });
});
