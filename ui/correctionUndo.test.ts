import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { Database } from "../storage/database";
import { TaskHistoryRepository } from "../storage/taskHistoryRepository";
import { TaskRepository } from "../storage/taskRepository";
import { SqliteTestService } from "../storage/testing/sqliteService";
import { UndoStepRepository } from "../storage/undoStepRepository";
import { createStores, type Stores } from "./createStores";
import { fakeHost } from "./testing/fakeHost";

// Corrections of recorded runs as steps of the task list's undo history, over one database:
// the stores as the shell wires them, with the tasks, runs and steps in SQLite.

beforeEach(() => {
  // The in-memory database reads its migrations from files, which a page environment cannot;
  // of the page, the stores touch only the root's theme attribute.
  vi.stubGlobal("document", { documentElement: { setAttribute: () => undefined } });
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const RUN_COLUMNS = "id, task_id, status, target_time, elapsed_time, title_snapshot, ancestor_titles_snapshot, created_at, updated_at";

function storesOver(service: SqliteTestService): Stores {
  const database = new Database(service.invoke);
  const histories = new TaskHistoryRepository(database);
  const host = fakeHost();
  return createStores({
    ...host.dependencies,
    taskRecords: new TaskRepository(database),
    undoRecords: new UndoStepRepository(database),
    historyRecords: histories,
    reportRecords: histories,
  });
}

// A run of just now, which today's history and the history view both show, and an older one.
function setUp() {
  const service = new SqliteTestService();
  const now = new Date().toISOString();
  service.connection.exec(`
    INSERT INTO task_histories (${RUN_COLUMNS}) VALUES
      ('r1', NULL, 'done', 1500, 1500, '書く "章", 一', '["仕事"]', '${now}', '${now}'),
      ('r2', NULL, 'not_done', 600, 90.5, '読む', '[]', '2026-06-09T23:00:00.000Z', '2026-06-09T23:10:00.000Z');
  `);
  const runs = () => service.connection.prepare(`SELECT ${RUN_COLUMNS} FROM task_histories ORDER BY id`).all();
  return { service, runs, stores: storesOver(service) };
}

async function settled(stores: Stores) {
  await stores.taskStore.synced();
  await vi.waitFor(() => {
    expect(stores.reportStore.getState().shown).not.toBeNull();
  });
}

describe("corrections in the undo history", () => {
  it.each<[string, (stores: Stores) => Promise<void>]>([
    ["a change of status and length", (stores) => stores.reportStore.correct("r1", { status: "not_done", elapsedTime: 60 })],
    ["a deletion", (stores) => stores.reportStore.remove("r2")],
    [
      "a run added after the fact",
      (stores) =>
        stores.reportStore.add({ status: "done", elapsedTime: 900, targetTime: 1500, titleSnapshot: "後から", endedAt: "2026-06-10T00:50:00.000Z" }),
    ],
  ])("undoes and redoes %s exactly, and again after a restart", async (_, correction) => {
    const { service, runs, stores } = setUp();
    await stores.taskStore.fetchAll();
    stores.reportStore.open();
    const before = runs();
    await correction(stores);
    await stores.taskStore.synced();
    const after = runs();
    expect(after).not.toEqual(before);

    expect(stores.taskStore.undo()).toEqual({ caret: null });
    await stores.taskStore.synced();
    expect(runs()).toEqual(before);
    stores.taskStore.redo();
    await stores.taskStore.synced();
    expect(runs()).toEqual(after);

    // The step is stored: a second start walks it too.
    const again = storesOver(service);
    await again.taskStore.fetchAll();
    again.taskStore.undo();
    await again.taskStore.synced();
    expect(runs()).toEqual(before);
    again.taskStore.redo();
    await again.taskStore.synced();
    expect(runs()).toEqual(after);
  });

  it("walks corrections and list edits in the order they were made, and reads the runs again", async () => {
    const { runs, stores } = setUp();
    await stores.taskStore.fetchAll();
    stores.reportStore.open();
    await settled(stores);
    const first = stores.taskStore.getState().taskList[0];
    if (first === undefined) throw new Error("no sample task");
    const shownElapsed = () => stores.reportStore.getState().runs.find((run) => run.id === "r1")?.elapsed_time;

    stores.taskStore.dispatch({ type: "updateTitle", payload: { taskId: first.id, newTitle: "前" } }, { source: "typing" });
    await stores.reportStore.correct("r1", { status: "done", elapsedTime: 30 });
    // Typing right after a correction is a step of its own, not part of the one before it.
    stores.taskStore.dispatch({ type: "updateTitle", payload: { taskId: first.id, newTitle: "後" } }, { source: "typing" });
    await stores.taskStore.synced();

    stores.taskStore.undo();
    expect(stores.taskStore.getState().taskList[0]?.title).toBe("前");
    await stores.taskStore.synced();
    expect(runs()[0]).toMatchObject({ elapsed_time: 30 });

    stores.taskStore.undo();
    await stores.taskStore.synced();
    expect(runs()[0]).toMatchObject({ elapsed_time: 1500 });
    await vi.waitFor(() => {
      expect(shownElapsed()).toBe(1500);
      expect(stores.historyStore.getState().taskHistories.find((run) => run.id === "r1")?.elapsed_time).toBe(1500);
    });
    expect(stores.taskStore.getState().taskList[0]?.title).toBe("前");

    stores.taskStore.undo();
    expect(stores.taskStore.getState().taskList[0]?.title).toBe(first.title);
    stores.taskStore.redo();
    stores.taskStore.redo();
    await stores.taskStore.synced();
    expect(runs()[0]).toMatchObject({ elapsed_time: 30 });
    await vi.waitFor(() => {
      expect(shownElapsed()).toBe(30);
    });
  });

  it("records no step for a correction the database refused", async () => {
    const { service, runs, stores } = setUp();
    await stores.taskStore.fetchAll();
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    service.connection.exec("DROP TABLE task_histories");
    await stores.reportStore.correct("r1", { status: "done", elapsedTime: 1 });
    await stores.taskStore.synced();
    expect(stores.taskStore.undo()).toBeUndefined();
    expect(() => runs()).toThrow();
  });
});

describe("the stored steps", () => {
  it("skips steps of a format it does not know and keeps reading the rest", async () => {
    const service = new SqliteTestService();
    service.connection.exec(`
      INSERT INTO undo_steps (seq, format, changes, caret_before, caret_after) VALUES
        (1, 1, '[["t", null, null]]', 'null', 'null'),
        (2, 99, 'whatever a later Nubo writes', '', ''),
        (3, 2, '[["r", null, {"id": "r"}]]', 'null', 'null');
    `);
    const { steps, applied } = await new UndoStepRepository(new Database(service.invoke)).getSteps();
    expect(steps.map((step) => [step.seq, step.changes.length, step.runs.length])).toEqual([
      [1, 1, 0],
      [3, 0, 1],
    ]);
    expect(applied).toBe(2);
  });
});
