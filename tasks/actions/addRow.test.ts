import { afterEach, describe, expect, it, vi } from "vitest";
import { expectOutcome, UNCHANGED } from "../testing/apply";
import { outline } from "../testing/outline";
import { addRow, splitRow, type AddRowPayload } from "./addRow";

afterEach(() => {
  vi.restoreAllMocks();
});

const siblings = `
  A a0
  B a1
  C a2
`;

describe("addRow", () => {
  it.each<{ name: string; before: string; payload: AddRowPayload; after: string }>([
    {
      name: "before a middle sibling takes a key between its neighbours",
      before: siblings,
      payload: { targetId: "B", title: "N", direction: "before" },
      after: "A a0\nN* a0V\nB a1\nC a2",
    },
    {
      name: "after the last sibling steps the key",
      before: siblings,
      payload: { targetId: "C", title: "N", direction: "after" },
      after: "A a0\nB a1\nC a2\nN* a3",
    },
    {
      name: "before the first child goes below its key",
      before: "P a0\n  A a0",
      payload: { targetId: "A", title: "", direction: "before" },
      after: 'P a0\n  ""* Zz\n  A a0',
    },
    {
      name: "after an expanded task takes over its children, hidden ones too",
      before: `
        A a0
          A1 a0
          A2 a1 hidden
        B a1
      `,
      payload: { targetId: "A", title: "N", direction: "after" },
      after: `
        A a0
        N* a0V
          A1 a0
          A2 a1 hidden
        B a1
      `,
    },
    {
      name: "after a collapsed task goes below its children, which stay",
      before: `
        A a0 collapsed
          A1 a0
        B a1
      `,
      payload: { targetId: "A", title: "N", direction: "after" },
      after: `
        A a0 collapsed
          A1 a0
        N* a0V
        B a1
      `,
    },
    {
      name: "keys against a hidden neighbour",
      before: "A a0\nH a1 hidden",
      payload: { targetId: "A", title: "N", direction: "after" },
      after: "A a0\nN* a0V\nH a1 hidden",
    },
    {
      name: "is a plain copy of the title, never done or for today",
      before: "A a0 done today",
      payload: { targetId: "A", title: "A", direction: "before" },
      after: "A* Zz\nA a0 done today",
    },
  ])("$name", ({ before, payload, after }) => {
    expectOutcome(before, { type: "addRow", payload }, after);
  });

  it("warns about a missing target and changes nothing", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    expectOutcome(
      siblings,
      { type: "addRow", payload: { targetId: "nope", title: "", direction: "after" } },
      UNCHANGED,
    );
    expect(warn).toHaveBeenCalledWith("Target task not found for addRow:", "nope");
  });

  it("fails with the key error between siblings stored with equal keys", () => {
    const list = outline("A a0\nB a0");
    expect(() => addRow(list, { targetId: "A", title: "", direction: "after" })).toThrow(new Error("a0 >= a0"));
  });
});

describe("splitRow", () => {
  it("keeps the first part in the row and puts the rest in a new row below", () => {
    expectOutcome(
      "A a0\n  A1 a0\nB a1",
      { type: "splitRow", payload: { targetId: "A", updatedTitle: "Ab", addedTitle: "cd", direction: "after" } },
      "Ab(A) a0\ncd* a0V\n  A1 a0\nB a1",
    );
  });

  it("changes nothing, not even the title, when the new key cannot be made", () => {
    const list = outline("A a0\nB a0");
    expect(() => splitRow(list, { targetId: "A", updatedTitle: "x", addedTitle: "y", direction: "after" })).toThrow();
    expect(list[0]?.title).toBe("A");
  });
});

describe("updateTitle", () => {
  it.each([
    ["replaces the title", "A", "B", "B(A) a0\nC a1"],
    ["with the same title changes nothing", "A", "A", UNCHANGED],
    ["of a missing task changes nothing", "nope", "x", UNCHANGED],
  ])("%s", (_, taskId, newTitle, after) => {
    expectOutcome("A a0\nC a1", { type: "updateTitle", payload: { taskId, newTitle } }, after);
  });
});
