// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, type Mock, vi } from "vitest";

import { memoryPreferences } from "../../foundation/testing/memoryPreferences";
import { createTaskStore, type TaskStore } from "../taskStore";
import { fixedTaskRecords } from "../testing/fixedTaskRecords";
import { memoryUndoRecords } from "../testing/memoryUndoRecords";
import { outline } from "../testing/outline";
import type { FocusTask } from "../view/focusTask";
import { TaskSearch } from "./TaskSearch";

// Sixty tasks that match "作業", one done task deep inside a hidden branch of a collapsed one.
const TREE = [
  "Work a0 collapsed",
  "  Reports a0 hidden",
  '    "月次ﾚﾎﾟｰﾄ" a0 done',
  ...Array.from({ length: 60 }, (_, k) => `作業${k} b${String(k).padStart(2, "0")}`),
].join("\n");

// jsdom lays nothing out and has nothing to scroll.
Element.prototype.scrollIntoView = () => undefined;

let store: TaskStore;
let focusTask: Mock<FocusTask>;
let frames: (() => void)[];

beforeEach(async () => {
  store = createTaskStore({
    repository: fixedTaskRecords(outline(TREE)),
    undoRecords: memoryUndoRecords(),
    storage: () => memoryPreferences({ taskListVisibility: JSON.stringify({ state: { hiddenTaskIds: ["Reports"], collapsedTaskIds: ["Work"] }, version: 0 }) }),
  });
  await store.fetchAll();
  focusTask = vi.fn<FocusTask>();
  frames = [];
  vi.stubGlobal("requestAnimationFrame", (run: () => void) => frames.push(run));
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

function openSearch(from: HTMLElement) {
  render(<TaskSearch store={store} focusTask={focusTask} />);
  from.focus();
  fireEvent.keyDown(from, { key: "f", code: "KeyF", ctrlKey: true });
  return screen.getByRole("combobox");
}

function outsideField() {
  const button = document.createElement("button");
  document.body.append(button);
  return button;
}

describe("TaskSearch", () => {
  it("goes to a done task in a hidden branch of a collapsed one: the way opened, the caret at the match", () => {
    const field = openSearch(outsideField());
    expect(document.activeElement).toBe(field);
    fireEvent.change(field, { target: { value: "れぽーと" } });
    expect(screen.getAllByRole("option").map((option) => option.textContent)).toEqual(["月次ﾚﾎﾟｰﾄWork › Reports"]);
    fireEvent.keyDown(field, { key: "Enter", code: "Enter" });
    expect(screen.queryByRole("combobox")).toBeNull();
    expect(store.getState().visibleTaskList.slice(0, 3).map((task) => task.id)).toEqual(["Work", "Reports", "月次ﾚﾎﾟｰﾄ"]);
    act(() => {
      frames.forEach((run) => {
        run();
      });
    });
    expect(focusTask).toHaveBeenCalledWith("月次ﾚﾎﾟｰﾄ", "none", 2);
  });

  it("lists fifty results and counts the rest; arrows choose, and Enter goes to the chosen one", () => {
    const field = openSearch(outsideField());
    fireEvent.change(field, { target: { value: "作業" } });
    // Drawn first: enough to fill the panel, not all fifty.
    const first = screen.getAllByRole("option").length;
    expect(first).toBeGreaterThanOrEqual(Math.ceil((window.innerHeight * 0.6) / 28));
    expect(first).toBeLessThan(50);
    fireEvent.scroll(screen.getByRole("listbox").parentElement as HTMLElement);
    expect(screen.getAllByRole("option")).toHaveLength(50);
    expect(screen.getByText("ほか 10 件")).toBeTruthy();
    for (const key of ["ArrowDown", "ArrowDown", "ArrowUp", "ArrowDown", "ArrowDown"]) fireEvent.keyDown(field, { key, code: key });
    expect(field.getAttribute("aria-activedescendant")).toBe("search-result-作業3");
    fireEvent.keyDown(field, { key: "Enter", code: "Enter" });
    frames.forEach((run) => {
      run();
    });
    expect(focusTask).toHaveBeenCalledWith("作業3", "none", 0);
  });

  it("draws the result the arrows reach past the first ones drawn", () => {
    const field = openSearch(outsideField());
    fireEvent.change(field, { target: { value: "作業" } });
    const first = screen.getAllByRole("option").length;
    for (let k = 0; k < first + 2; k++) fireEvent.keyDown(field, { key: "ArrowDown", code: "ArrowDown" });
    const chosen = field.getAttribute("aria-activedescendant") ?? "";
    expect(document.getElementById(chosen)?.getAttribute("aria-selected")).toBe("true");
    // A new query starts again from the first ones.
    fireEvent.change(field, { target: { value: "作" } });
    expect(screen.getAllByRole("option")).toHaveLength(first);
  });

  it("says when nothing matches, and Escape closes and gives the focus back", () => {
    const before = outsideField();
    const field = openSearch(before);
    fireEvent.change(field, { target: { value: "会議" } });
    expect(screen.getByText("一致するタスクはありません")).toBeTruthy();
    fireEvent.keyDown(field, { key: "Escape", code: "Escape" });
    expect(screen.queryByRole("combobox")).toBeNull();
    expect(document.activeElement).toBe(before);
    expect(focusTask).not.toHaveBeenCalled();
  });

  it("leaves Enter alone while an input method composes", () => {
    const field = openSearch(outsideField());
    fireEvent.change(field, { target: { value: "作業" } });
    fireEvent.keyDown(field, { key: "Enter", code: "Enter", keyCode: 229 });
    expect(screen.getByRole("combobox")).toBe(field);
  });
});
