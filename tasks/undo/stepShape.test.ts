import { describe, expect, it } from "vitest";
import { memoryPreferences } from "../../foundation/testing/memoryPreferences";
import type { TaskAction } from "../actions/applyAction";
import type { TaskList } from "../task";
import { createTaskStore, type TaskStore } from "../taskStore";
import { fixedTaskRecords } from "../testing/fixedTaskRecords";
import { memoryUndoRecords } from "../testing/memoryUndoRecords";
import { outline } from "../testing/outline";
import type { EditSource } from "./stepShape";

// A store over the outline with a clock the case sets; writes go nowhere, steps stay in memory.
async function storeOver(text: string): Promise<{ store: TaskStore; at: (ms: number) => void }> {
  let now = 0;
  const store = createTaskStore({
    repository: fixedTaskRecords(outline(text)),
    undoRecords: memoryUndoRecords(),
    storage: () => memoryPreferences(),
    now: () => now,
  });
  await store.fetchAll();
  return { store, at: (ms) => (now = ms) };
}

const titles = (list: TaskList) => list.map((task) => task.title + (task.today ? "!" : "")).join(",");

type Change =
  | [at: number, source: EditSource, taskId: string, newTitle: string]
  | [at: number, action: TaskAction, source?: EditSource];

const typed = (at: number, taskId: string, newTitle: string): Change => [at, "typing", taskId, newTitle];

describe("one step of the undo history", () => {
  // Each case types and acts on the outline "A, B", then undoes until nothing is left; the
  // list is shown after each undo.
  const cases: [string, Change[], string[]][] = [
    ["typing without a pause is one step", [typed(0, "A", "Aa"), typed(400, "A", "Aab"), typed(800, "A", "Aabc")], ["A,B"]],
    [
      "a pause of a second starts a new step",
      [typed(0, "A", "Aa"), typed(400, "A", "Aab"), typed(1_400, "A", "Aabc")],
      ["Aab,B", "A,B"],
    ],
    [
      "typing at another place in the title starts a new step",
      [typed(0, "A", "Aa"), typed(100, "A", "xAa"), typed(200, "A", "xyAa")],
      ["Aa,B", "A,B"],
    ],
    [
      "typing in another title between ends the step",
      [typed(0, "A", "Aa"), typed(100, "B", "Bb"), typed(200, "A", "Aab")],
      ["Aa,Bb", "Aa,B", "A,B"],
    ],
    [
      "an input method's composition is a step of its own",
      [typed(0, "A", "Aa"), [100, "composition", "A", "Aa日本"], typed(200, "A", "Aa日本x")],
      ["Aa日本,B", "Aa,B", "A,B"],
    ],
    [
      "an action between ends the step",
      [typed(0, "A", "Aa"), [100, { type: "toggleToday", payload: { taskId: "A" } }], typed(200, "A", "Aab")],
      ["Aa!,B", "Aa,B", "A,B"],
    ],
    [
      "a key's second action belongs to its first",
      [
        [0, { type: "updateTitle", payload: { taskId: "B", newTitle: "" } }],
        [0, { type: "deleteRow", payload: { taskId: "B", direction: "before" } }, "followUp"],
      ],
      ["A,B"],
    ],
    [
      "collapsing and the filters are no steps",
      [typed(0, "A", "Aa"), [100, { type: "hideDoneChildren" }], [200, { type: "setDone", payload: { taskId: "B", done: true } }]],
      ["Aa,B", "A,B"],
    ],
  ];

  it.each(cases)("%s", async (_name, changes, afterEachUndo) => {
    const { store, at } = await storeOver("A a0\nB a1");
    for (const change of changes) {
      at(change[0]);
      if (typeof change[1] === "string") {
        const [, source, taskId, newTitle] = change;
        store.dispatch({ type: "updateTitle", payload: { taskId, newTitle } }, { source });
      } else {
        const [, action, source] = change as [number, TaskAction, EditSource | undefined];
        store.dispatch(action, { source });
      }
    }
    const seen: string[] = [];
    while (store.undo() !== undefined) seen.push(titles(store.getState().taskList));
    expect(seen).toEqual(afterEachUndo);
  });

  it("a new change after undoing drops the steps that could have been redone", async () => {
    const { store, at } = await storeOver("A a0\nB a1");
    store.dispatch({ type: "toggleToday", payload: { taskId: "A" } });
    at(5_000);
    store.dispatch({ type: "toggleToday", payload: { taskId: "B" } });
    store.undo();
    store.dispatch({ type: "updateTitle", payload: { taskId: "A", newTitle: "X" } }, { source: "typing" });
    expect(store.redo()).toBeUndefined();
    store.undo();
    expect(titles(store.getState().taskList)).toBe("A!,B");
  });
});

describe("the caret after undo and redo", () => {
  // [case, outline, action, caret offset at the action, caret after undo, caret after redo];
  // a caret is written as the title of its task at that moment and the offset.
  const cases: [string, string, TaskAction, number | null, [string, number | null], [string, number | null]][] = [
    // Typing passes no caret: what changed tells where.
    ["typing a character", "Ab a0", { type: "updateTitle", payload: { taskId: "Ab", newTitle: "Abc" } }, null, ["Ab", 2], ["Abc", 3]],
    ["deleting one in the middle", "Abc a0", { type: "updateTitle", payload: { taskId: "Abc", newTitle: "Ac" } }, null, ["Abc", 2], ["Ac", 1]],
    ["a key that clears the title", "Abc a0", { type: "updateTitle", payload: { taskId: "Abc", newTitle: "" } }, 1, ["Abc", 1], ["", 0]],
    [
      "splitting a title",
      "Abc a0",
      { type: "splitRow", payload: { targetId: "Abc", updatedTitle: "A", addedTitle: "bc", direction: "after" } },
      1,
      ["Abc", 1],
      ["bc", 0],
    ],
    [
      "Enter at the end of a title",
      "A a0",
      { type: "addRow", payload: { targetId: "A", title: "", direction: "after" } },
      1,
      ["A", 1],
      ["", 0],
    ],
    [
      "a copy above keeps the column",
      "Abc a0",
      { type: "addRow", payload: { targetId: "Abc", title: "Abc", direction: "before" } },
      2,
      ["Abc", 2],
      ["Abc", 2],
    ],
    [
      "joining a row onto the one above",
      "Ab a0\nCd a1",
      { type: "deleteRow", payload: { taskId: "Cd", direction: "before" } },
      0,
      ["Cd", 0],
      ["AbCd", 2],
    ],
    [
      "joining the row below onto this one",
      "Ab a0\nCd a1",
      { type: "deleteRow", payload: { taskId: "Ab", direction: "after" } },
      2,
      ["Ab", 2],
      ["AbCd", 2],
    ],
    ["indenting keeps the caret", "A a0\nBc a1", { type: "indent", payload: { taskId: "Bc" } }, 1, ["Bc", 1], ["Bc", 1]],
    ["the timer's done, with no caret", "A a0", { type: "setDone", payload: { taskId: "A", done: true } }, null, ["A", null], ["A", null]],
  ];

  it.each(cases)("%s", async (_name, text, action, offset, afterUndo, afterRedo) => {
    const { store } = await storeOver(text);
    expect(store.dispatch(action, { offset }).updated).toBe(true);
    const where = (walked: ReturnType<TaskStore["undo"]>) => {
      const caret = walked?.caret ?? null;
      const task = store.getState().visibleTaskList.find((t) => t.id === caret?.taskId);
      return [task?.title, caret?.offset];
    };
    expect(where(store.undo())).toEqual(afterUndo);
    expect(where(store.redo())).toEqual(afterRedo);
  });

  it("undo shows the row again: collapsed ancestors open, hidden rows come back, the rest stays", async () => {
    const { store } = await storeOver("P a0\n  C a0\nQ a1\n  D a0");
    store.dispatch({ type: "updateTitle", payload: { taskId: "C", newTitle: "C2" } }, { source: "typing" });
    store.dispatch({ type: "toggleCollapse", payload: { taskId: "P" } });
    store.dispatch({ type: "toggleCollapse", payload: { taskId: "Q" } });
    store.dispatch({ type: "hideDoneChildren" });
    const { caret } = store.undo() ?? {};
    expect(caret).toEqual({ taskId: "C", offset: 1 });
    const state = store.getState();
    expect(state.visibleTaskList.map((t) => t.title)).toEqual(["P", "C", "Q"]);
    expect(state.collapsedTaskIds).toEqual(["Q"]);
    // The collapsing itself was no step.
    expect(store.undo()).toBeUndefined();
  });
});
