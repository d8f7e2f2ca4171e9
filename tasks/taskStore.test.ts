import { setFlagsFromString } from "node:v8";
import { runInNewContext } from "node:vm";
import { afterEach, describe, expect, it, vi } from "vitest";
import { bridgeError } from "../bridge/testing/bridgeError";
import { memoryPreferences } from "../foundation/testing/memoryPreferences";
import type { Invoker } from "../storage/database";
import { failing, recording } from "../storage/testing/invokers";
import { Database } from "../storage/database";
import { TaskRepository } from "../storage/taskRepository";
import { UndoStepRepository } from "../storage/undoStepRepository";
import type { TaskList } from "./task";
import { createTaskStore } from "./taskStore";
import { shownRows } from "./zoom/zoomedRows";
import { outline } from "./testing/outline";
import { seed, storeOverSqlite } from "./testing/sqliteTaskStore";
import { memoryUndoRecords } from "./testing/memoryUndoRecords";

// The sample tasks the migrations insert.
const SAMPLE_1 = "249727cd-d71e-4c69-8359-a9d0226f6a76";
const SAMPLE_2 = "3677d385-c25c-4dc3-bdc3-f2e6523dd57d";
const SAMPLE_CHILD = "cb15e08c-2133-43e9-98cd-d21c80a65f5c";

afterEach(() => {
  vi.restoreAllMocks();
});

function visibility(hidden: unknown, collapsed: unknown) {
  return {
    taskListVisibility: JSON.stringify({ state: { hiddenTaskIds: hidden, collapsedTaskIds: collapsed }, version: 0 }),
  };
}

describe("TaskStore.fetchAll", () => {
  it("marks the remembered tasks, then rewrites the document without ids that took no effect", async () => {
    const { store, preferences } = storeOverSqlite({
      preferences: visibility([SAMPLE_CHILD, "deleted"], [SAMPLE_2, SAMPLE_1]),
    });
    const listener = vi.fn();
    store.subscribe(listener);
    await store.fetchAll();

    const state = store.getState();
    expect(listener).toHaveBeenCalledOnce();
    expect(state.taskList.map((t) => [t.title, t.depth, t.collapsed, t.hidden])).toEqual([
      ["サンプルタスク1", 0, false, false],
      ["サンプルタスク2", 0, true, false],
      ["サンプル子タスク", 1, false, true],
    ]);
    expect(state.visibleTaskList.map((t) => t.id)).toEqual([SAMPLE_1, SAMPLE_2]);
    expect(state.hiddenRootCount).toBe(0);
    expect(preferences.items.get("taskListVisibility")).toBe(
      JSON.stringify({
        state: { hiddenTaskIds: [SAMPLE_CHILD], collapsedTaskIds: [SAMPLE_2], zoomedTaskId: null },
        version: 0,
      }),
    );
  });

  it("ignores remembered ids that are not lists of texts", async () => {
    const { store } = storeOverSqlite({ preferences: visibility(5, "abc") });
    await store.fetchAll();
    expect(store.getState().visibleTaskList).toHaveLength(3);
  });

  it("lets a failed read pass and keeps the empty state, writing nothing", async () => {
    const { store, preferences } = storeOverSqlite({
      wrap: (invoke) => failing(invoke, (c) => c.operation === "load", bridgeError("Couldn't create app config dir", "failed")),
    });
    await expect(store.fetchAll()).rejects.toThrow("Couldn't create app config dir");
    expect(store.getState().taskList).toEqual([]);
    expect(preferences.items.size).toBe(0);
  });
});

describe("TaskStore.dispatch", () => {
  async function loaded(wrap?: (invoke: Invoker) => Invoker) {
    const setup = storeOverSqlite({ wrap });
    await setup.store.fetchAll();
    await setup.store.synced();
    return setup;
  }

  it("shows a change at once, in one update, and remembers the view state", async () => {
    const { store, preferences } = await loaded();
    const listener = vi.fn();
    store.subscribe(listener);
    expect(store.dispatch({ type: "toggleCollapse", payload: { taskId: SAMPLE_2 } })).toEqual({ updated: true });
    expect(listener).toHaveBeenCalledOnce();
    expect(store.getState().visibleTaskList.map((t) => t.id)).toEqual([SAMPLE_1, SAMPLE_2]);
    expect(store.getState().collapsedTaskIds).toEqual([SAMPLE_2]);
    expect(JSON.parse(preferences.items.get("taskListVisibility") ?? "")).toEqual({
      state: { hiddenTaskIds: [], collapsedTaskIds: [SAMPLE_2], zoomedTaskId: null },
      version: 0,
    });
  });

  it("stores, writes and sends nothing when nothing changed", async () => {
    let calls: { operation: string }[] = [];
    const { store, preferences } = await loaded((invoke) => {
      const recorded = recording(invoke);
      calls = recorded.calls;
      return recorded.invoke;
    });
    const before = store.getState();
    const written = preferences.items.get("taskListVisibility");
    calls.length = 0;
    expect(store.dispatch({ type: "toggleCollapse", payload: { taskId: SAMPLE_1 } })).toEqual({ updated: false });
    expect(store.dispatch({ type: "updateTitle", payload: { taskId: SAMPLE_1, newTitle: "サンプルタスク1" } })).toEqual(
      { updated: false },
    );
    await store.synced();
    expect(store.getState()).toBe(before);
    expect(preferences.items.get("taskListVisibility")).toBe(written);
    expect(calls).toEqual([]);
  });

  it("holds no list it showed before: typing and its undo keep only the current list alive", async () => {
    setFlagsFromString("--expose-gc");
    const collectGarbage = runInNewContext("gc") as () => void;
    const { store } = await loaded();
    const earlier: WeakRef<TaskList>[] = [];
    for (const newTitle of ["a", "ab", "abc"]) {
      earlier.push(new WeakRef(store.getState().taskList));
      store.dispatch({ type: "updateTitle", payload: { taskId: SAMPLE_1, newTitle } }, { source: "typing" });
    }
    earlier.push(new WeakRef(store.getState().taskList));
    store.undo();
    await store.synced();
    // The rows drawn are kept for the state drawn last, as the view draws them after each change.
    shownRows(store.getState());
    // A weak reference keeps its list until the task that made it has ended.
    await new Promise((resolve) => setTimeout(resolve, 0));
    collectGarbage();
    expect(earlier.map((list) => list.deref() === undefined)).toEqual([true, true, true, true]);
    expect(store.getState().taskList[0]?.title).toBe("サンプルタスク1");
  });

  it("warns about an unknown action type and changes nothing", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const { store } = await loaded();
    expect(store.dispatch({ type: "sortAll" } as never)).toEqual({ updated: false });
    expect(warn).toHaveBeenCalledWith("Unknown action type:", "sortAll");
  });

  it("leaves the list, the document and the database alone when a key cannot be made", async () => {
    const { store, service, preferences, tableRows } = storeOverSqlite();
    service.connection.prepare("UPDATE tasks SET position = 'a0' WHERE id = ?").run(SAMPLE_2);
    await store.fetchAll();
    const before = store.getState();
    const written = preferences.items.get("taskListVisibility");
    const table = tableRows();

    expect(() =>
      store.dispatch({ type: "addRow", payload: { targetId: SAMPLE_1, title: "", direction: "after" } }),
    ).toThrow("a0 >= a0");
    await store.synced();
    expect(store.getState()).toBe(before);
    expect(preferences.items.get("taskListVisibility")).toBe(written);
    expect(tableRows()).toEqual(table);
  });
});

describe("TaskStore zoom", () => {
  // SAMPLE_2 holds SAMPLE_CHILD; SAMPLE_1 lies outside its branch.
  async function zoomedIntoSample2() {
    const setup = storeOverSqlite({ preferences: visibility([], [SAMPLE_2]) });
    await setup.store.fetchAll();
    setup.store.zoomTo(SAMPLE_2);
    return setup;
  }
  const shownIds = (store: ReturnType<typeof createTaskStore>) => shownRows(store.getState()).map((t) => t.id);

  it("opens a collapsed task it zooms into, and zooms out one level, then to the whole list", async () => {
    const { store } = await zoomedIntoSample2();
    expect(shownIds(store)).toEqual([SAMPLE_2, SAMPLE_CHILD]);
    store.zoomTo(SAMPLE_CHILD);
    expect(shownIds(store)).toEqual([SAMPLE_CHILD]);
    store.zoomOut();
    expect(store.getState().zoomedTaskId).toBe(SAMPLE_2);
    store.zoomOut();
    expect(store.getState().zoomedTaskId).toBeNull();
    expect(shownIds(store)).toEqual([SAMPLE_1, SAMPLE_2, SAMPLE_CHILD]);
  });

  it("is remembered across a restart, and forgotten once its task is gone", async () => {
    const { store, service, preferences } = await zoomedIntoSample2();
    expect(store.dispatch({ type: "addRow", payload: { targetId: SAMPLE_2, title: "最初", direction: "after" } })).toEqual({ updated: true });
    await store.synced();
    const added = shownRows(store.getState())[1];
    expect(added).toMatchObject({ title: "最初", parent_id: SAMPLE_2 });

    const restarted = createTaskStore({
      repository: new TaskRepository(new Database(service.invoke)),
      undoRecords: new UndoStepRepository(new Database(service.invoke)),
      storage: () => preferences,
    });
    await restarted.fetchAll();
    expect(restarted.getState().zoomedTaskId).toBe(SAMPLE_2);
    expect(shownIds(restarted)).toEqual([SAMPLE_2, added?.id, SAMPLE_CHILD]);

    restarted.zoomTo(added?.id ?? null);
    restarted.undo();
    expect(restarted.getState().zoomedTaskId).toBeNull();
    expect(JSON.parse(preferences.items.get("taskListVisibility") ?? "")).toMatchObject({ state: { zoomedTaskId: null } });
  });

  it("zooms out as far as an undone step outside the branch needs", async () => {
    const { store } = await zoomedIntoSample2();
    store.zoomOut();
    store.dispatch({ type: "toggleToday", payload: { taskId: SAMPLE_1 } });
    store.zoomTo(SAMPLE_CHILD);
    expect(store.undo()?.caret).toMatchObject({ taskId: SAMPLE_1 });
    expect(store.getState().zoomedTaskId).toBeNull();
    store.zoomTo(SAMPLE_2);
    store.dispatch({ type: "toggleToday", payload: { taskId: SAMPLE_CHILD } });
    store.zoomTo(SAMPLE_CHILD);
    store.undo();
    // Still inside the zoomed branch: the zoom stays.
    expect(store.getState().zoomedTaskId).toBe(SAMPLE_CHILD);
  });
});

describe("createTaskStore", () => {
  it("reads the remembered ids at creation, before any load", () => {
    const preferences = memoryPreferences(visibility(["a"], ["b"]));
    const store = createTaskStore({
      repository: { getAll: vi.fn(), getByIds: vi.fn(), insert: vi.fn(), update: vi.fn(), delete: vi.fn() },
      undoRecords: memoryUndoRecords(),
      storage: () => preferences,
    });
    expect(store.getState()).toMatchObject({ hiddenTaskIds: ["a"], collapsedTaskIds: ["b"], taskList: [] });
  });
});

describe("TaskStore.reveal", () => {
  // A done task inside a hidden branch under a collapsed one, beside a hidden top-level task.
  const TREE = outline(`
    Work a0 collapsed
      Reports a0 hidden
        Monthly a0 done
        Other a1
      Weekly a1
    Old a1 hidden
  `);
  const remembered = visibility(["Reports", "Old"], ["Work"]);

  async function loaded() {
    const over = storeOverSqlite({ preferences: remembered });
    seed(over.service, TREE);
    await over.store.fetchAll();
    return over;
  }

  it("opens the ancestors of the task and shows it, keeping the rest of the view state, and remembers it", async () => {
    const { store, preferences, tableRows } = await loaded();
    const rowsBefore = tableRows();
    expect(store.reveal("Monthly")).toBe(true);
    expect(store.getState().visibleTaskList.map((t) => t.id)).toEqual(["Work", "Reports", "Monthly", "Other", "Weekly"]);
    expect(preferences.items.get("taskListVisibility")).toBe(
      JSON.stringify({ state: { hiddenTaskIds: ["Old"], collapsedTaskIds: [], zoomedTaskId: null }, version: 0 }),
    );
    await store.synced();
    expect(tableRows()).toEqual(rowsBefore);
    // View state, not an edit: there is nothing to undo.
    expect(store.undo()).toBeUndefined();
  });

  it("shows a hidden task itself, and leaves an already visible task's list as it is", async () => {
    const { store } = await loaded();
    expect(store.reveal("Old")).toBe(true);
    expect(store.getState().visibleTaskList.map((t) => t.id)).toEqual(["Work", "Old"]);
    const before = store.getState();
    expect(store.reveal("Work")).toBe(true);
    expect(store.getState()).toBe(before);
  });

  it("zooms out as far as the task needs, and keeps a zoom the task is already inside", async () => {
    const { store } = await loaded();
    store.zoomTo("Reports");
    expect(store.reveal("Monthly")).toBe(true);
    expect(store.getState().zoomedTaskId).toBe("Reports");
    expect(store.reveal("Weekly")).toBe(true);
    expect(store.getState().zoomedTaskId).toBe("Work");
    expect(store.reveal("Old")).toBe(true);
    expect(store.getState().zoomedTaskId).toBeNull();
  });

  it("answers false for a task the list does not hold", async () => {
    const { store } = await loaded();
    const before = store.getState();
    expect(store.reveal("gone")).toBe(false);
    expect(store.getState()).toBe(before);
  });
});
