// @vitest-environment jsdom
import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { memoryPreferences } from "../../foundation/testing/memoryPreferences";
import type { TaskAction } from "../actions/applyAction";
import type { TaskStore } from "../taskStore";
import { createTaskStore } from "../taskStore";
import { outline } from "../testing/outline";
import { TaskListPanel } from "./TaskListPanel";
import type { TaskTimerLink } from "./taskTimerLink";
import { fixedTaskRecords } from "../testing/fixedTaskRecords";
import { memoryUndoRecords } from "../testing/memoryUndoRecords";

// A task timer with no run: these cases are about titles, not the timer.
const idleTimer: TaskTimerLink = { getState: () => ({ doingTask: null }), subscribe: () => () => undefined, start: () => undefined };

// jsdom lays nothing out, so nothing ever resizes or scrolls; the list only needs to be able to
// listen, and to keep a row in view.
globalThis.ResizeObserver = class {
  observe() {}
  unobserve() {}
  disconnect() {}
};
Element.prototype.scrollIntoView = () => undefined;

let store: TaskStore;
let dispatched: TaskAction[];

beforeEach(async () => {
  // What is written to the database is the store's business; these tests watch the dispatches.
  const inner = createTaskStore({
    repository: fixedTaskRecords(outline("A a0\nB a1")),
    undoRecords: memoryUndoRecords(),
    storage: () => memoryPreferences(),
  });
  await inner.fetchAll();
  dispatched = [];
  store = {
    ...inner,
    dispatch: (action) => {
      dispatched.push(action);
      return inner.dispatch(action);
    },
  };
});
afterEach(cleanup);

function titleOf(id: string): HTMLElement {
  const title = document.getElementById(`task-${id}`);
  if (title === null) throw new Error(`no title for ${id}`);
  return title;
}

// What an input method does to the element: the text changes under an input event.
function compose(title: HTMLElement, text: string, isComposing: boolean) {
  title.textContent = text;
  fireEvent.input(title, { isComposing, inputType: "insertCompositionText", data: text });
}

const titles = () => store.getState().visibleTaskList.map((task) => task.title);

describe("editing a title through an input method", () => {
  it("dispatches nothing while composing and the whole title once when the composition ends", () => {
    render(<TaskListPanel store={store} timer={idleTimer} />);
    const title = titleOf("A");
    title.focus();
    fireEvent.compositionStart(title);
    compose(title, "Aに", true);
    compose(title, "Aにほん", true);
    // WebKit's last input of a composition can arrive without the composing flag.
    compose(title, "A日本", false);
    expect(dispatched).toEqual([]);

    fireEvent.compositionEnd(title, { data: "日本" });
    expect(dispatched).toEqual([{ type: "updateTitle", payload: { taskId: "A", newTitle: "A日本" } }]);
    expect(titles()).toEqual(["A日本", "B"]);
  });

  it.each([
    ["during the composition", true, 229, false],
    ["confirming a candidate (WebKit: isComposing false, keyCode 229)", false, 229, false],
    ["marked as composing by the event alone", false, 13, true],
  ])("ignores Enter %s", (_, composing, keyCode, isComposing) => {
    render(<TaskListPanel store={store} timer={idleTimer} />);
    const title = titleOf("A");
    title.focus();
    if (composing) fireEvent.compositionStart(title);
    fireEvent.keyDown(title, { key: "Enter", code: "Enter", keyCode, isComposing });
    expect(dispatched).toEqual([]);
    expect(titles()).toEqual(["A", "B"]);
  });

  it("sends every plain input at once, and keys act again after the composition", () => {
    render(<TaskListPanel store={store} timer={idleTimer} />);
    const title = titleOf("B");
    title.focus();
    fireEvent.compositionStart(title);
    compose(title, "Bか", true);
    fireEvent.compositionEnd(title, { data: "か" });
    title.textContent = "Bかx";
    fireEvent.input(title, { inputType: "insertText", data: "x" });
    expect(dispatched.map((action) => action.type)).toEqual(["updateTitle", "updateTitle"]);

    const ctrlT = fireEvent.keyDown(title, { key: "t", code: "KeyT", ctrlKey: true, keyCode: 84 });
    expect(ctrlT).toBe(false); // the table's key suppresses the normal editing
    expect(store.getState().visibleTaskList.map((task) => [task.title, task.today])).toEqual([
      ["A", false],
      ["Bかx", true],
    ]);
  });

  it("keeps the title element and its composed text when the row redraws mid-composition", () => {
    render(<TaskListPanel store={store} timer={idleTimer} />);
    const title = titleOf("A");
    title.focus();
    fireEvent.compositionStart(title);
    compose(title, "Aに", true);
    // Another row's change redraws the list; this row's title is left alone.
    act(() => {
      store.dispatch({ type: "toggleToday", payload: { taskId: "B" } });
    });
    expect(titleOf("A")).toBe(title);
    expect(title.textContent).toBe("Aに");
  });
});

describe("a title changed on another device while it is edited here", () => {
  // The rows the table holds: another device's change is written there, then merged.
  let stored: ReturnType<typeof outline>;
  let merging: TaskStore;

  beforeEach(async () => {
    stored = [...outline("買い物に行く a0\n牛乳 a1")];
    const written = () => Promise.resolve();
    merging = createTaskStore({
      repository: {
        getAll: () => Promise.resolve(stored.map((row) => ({ ...row }))),
        getByIds: (ids) => Promise.resolve(stored.filter((row) => ids.includes(row.id)).map((row) => ({ ...row }))),
        insert: written,
        update: written,
        delete: written,
      },
      undoRecords: memoryUndoRecords(),
      storage: () => memoryPreferences(),
    });
    await merging.fetchAll();
  });

  async function changeElsewhere(title: string) {
    stored = stored.map((row) => (row.id === "買い物に行く" ? { ...row, title } : row));
    await act(() => merging.mergeStored(["買い物に行く"]));
  }

  function caretIn(title: HTMLElement): number | null {
    const range = document.getSelection()?.getRangeAt(0);
    if (range === undefined || !title.contains(range.startContainer)) return null;
    const before = document.createRange();
    before.selectNodeContents(title);
    before.setEnd(range.startContainer, range.startOffset);
    return before.toString().length;
  }

  function caretAt(title: HTMLElement, offset: number) {
    const range = document.createRange();
    range.setStart(title.firstChild ?? title, offset);
    document.getSelection()?.removeAllRanges();
    document.getSelection()?.addRange(range);
  }

  it.each([
    ["text put in before the caret", "週末に買い物に行く", 4, 7],
    ["text taken out before the caret", "物に行く", 4, 2],
    ["text added after the caret", "買い物に行く。牛乳も", 4, 4],
  ])("keeps the caret beside the same text: %s", async (_, changed, caret, expected) => {
    render(<TaskListPanel store={merging} timer={idleTimer} />);
    const title = titleOf("買い物に行く");
    title.focus();
    caretAt(title, caret);
    await changeElsewhere(changed);
    expect(title.textContent).toBe(changed);
    expect(caretIn(title)).toBe(expected);
  });

  it("leaves a composition alone and joins the composed text with the change when it ends", async () => {
    render(<TaskListPanel store={merging} timer={idleTimer} />);
    const title = titleOf("買い物に行く");
    title.focus();
    caretAt(title, 6);
    fireEvent.compositionStart(title);
    compose(title, "買い物に行くぎゅう", true);
    await changeElsewhere("週末に買い物に行く");
    expect(title.textContent).toBe("買い物に行くぎゅう");

    caretAt(title, 9);
    fireEvent.compositionEnd(title, { data: "牛" });
    expect(title.textContent).toBe("週末に買い物に行くぎゅう");
    expect(caretIn(title)).toBe(12);
    expect(merging.getState().visibleTaskList.map((task) => task.title)).toEqual(["週末に買い物に行くぎゅう", "牛乳"]);
  });
});
