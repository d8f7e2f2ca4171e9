import fc from "fast-check";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { failing } from "../../storage/testing/invokers";
import type { TaskList } from "../task";
import { randomAction, randomTree } from "../testing/arbitraries";
import { outline } from "../testing/outline";
import { seed, type StoreOverSqlite, storeOverSqlite, writtenFields } from "../testing/sqliteTaskStore";
import { createTaskStore, type TaskStore } from "../taskStore";
import { TaskRepository } from "../../storage/taskRepository";
import { UndoStepRepository } from "../../storage/undoStepRepository";
import { Database } from "../../storage/database";
import type { StoredTask } from "../../foundation/records";
import { storedRow } from "./rowChanges";
import { KEPT_STEPS } from "./undoHistory";

beforeEach(() => {
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

// The list as the user and the table know it: stored columns and depth, in list order. The
// database stamps updated_at itself on every update, so only a reload shows it.
const shown = (list: TaskList) =>
  list.map((task) => ({ ...storedRow(task), updated_at: undefined, depth: task.depth }));

// A second start over the same database: a new store that reads tasks and steps back.
async function restarted(over: StoreOverSqlite): Promise<TaskStore> {
  const database = new Database(over.service.invoke);
  const store = createTaskStore({
    repository: new TaskRepository(database),
    undoRecords: new UndoStepRepository(database),
    storage: () => over.preferences,
  });
  await store.fetchAll();
  return store;
}

async function undoAll(store: TaskStore): Promise<void> {
  while (store.undo() !== undefined);
  await store.synced();
}

async function redoAll(store: TaskStore): Promise<void> {
  while (store.redo() !== undefined);
  await store.synced();
}

describe("undo and redo over the database", () => {
  it("undoing every action gives back the first list and table, redoing them the last, across a restart", async () => {
    await fc.assert(
      fc.asyncProperty(
        randomTree,
        fc.array(randomAction, { minLength: 1, maxLength: 20 }),
        fc.nat(),
        async (tree, actions, restartAt) => {
          const over = storeOverSqlite();
          seed(over.service, tree);
          await over.store.fetchAll();
          const firstList = shown(over.store.getState().taskList);
          const firstTable = over.tableRows();
          let steps = 0;
          for (const makeAction of actions) {
            // Every action is a command here: typing's grouping has a table of its own.
            if (over.store.dispatch(makeAction(over.store.getState().taskList)).updated) steps++;
          }
          await over.store.synced();
          const lastList = shown(over.store.getState().taskList);
          const lastTable = over.tableRows();
          expect(lastTable).toEqual(writtenFields(over.store.getState().taskList));

          await undoAll(over.store);
          expect(shown(over.store.getState().taskList)).toEqual(firstList);
          expect(over.tableRows()).toEqual(firstTable);
          await redoAll(over.store);
          expect(shown(over.store.getState().taskList)).toEqual(lastList);
          expect(over.tableRows()).toEqual(lastTable);

          // Undo part of the way, start again from the database, and go on from there.
          const before = steps === 0 ? 0 : restartAt % (steps + 1);
          for (let k = 0; k < before; k++) over.store.undo();
          await over.store.synced();
          const next = await restarted(over);
          await undoAll(next);
          expect(shown(next.getState().taskList)).toEqual(firstList);
          expect(over.tableRows()).toEqual(firstTable);
          await redoAll(next);
          expect(shown(next.getState().taskList)).toEqual(lastList);
          expect(over.tableRows()).toEqual(lastTable);
        },
      ),
      { numRuns: 60 },
    );
  }, 60_000);

  it("with writes failing on the way, every step still reaches the table: a restart undoes everything", async () => {
    await fc.assert(
      fc.asyncProperty(
        randomTree,
        fc.array(fc.tuple(randomAction, fc.boolean()), { minLength: 1, maxLength: 15 }),
        fc.array(fc.nat(3), { minLength: 1, maxLength: 10 }),
        async (tree, actions, failurePattern) => {
          vi.useFakeTimers();
          let writes = 0;
          let failuresOn = true;
          const over = storeOverSqlite({
            wrap: (invoke) =>
              failing(invoke, (call) => call.operation === "execute" && failuresOn && failurePattern[writes++ % failurePattern.length] === 0),
          });
          vi.spyOn(console, "error").mockImplementation(() => undefined);
          seed(over.service, tree);
          await over.store.fetchAll();
          const firstList = shown(over.store.getState().taskList);
          const firstTable = over.tableRows();
          for (const [makeAction, wait] of actions) {
            over.store.dispatch(makeAction(over.store.getState().taskList));
            if (wait) await over.store.synced();
          }
          failuresOn = false;
          await over.store.synced();
          await vi.runOnlyPendingTimersAsync();
          await over.store.synced();
          vi.useRealTimers();

          const next = await restarted(over);
          await undoAll(next);
          expect(shown(next.getState().taskList)).toEqual(firstList);
          expect(over.tableRows()).toEqual(firstTable);
        },
      ),
      { numRuns: 60 },
    );
  }, 60_000);

  it("keeps the newest steps, at least the last thousand, in memory and in the table", async () => {
    const over = storeOverSqlite();
    await over.store.fetchAll();
    const taskId = (over.store.getState().taskList[0] as StoredTask).id;
    const toggles = KEPT_STEPS + 201;
    for (let k = 0; k < toggles; k++) over.store.dispatch({ type: "toggleToday", payload: { taskId } });
    await over.store.synced();
    const stored = () => (over.service.connection.prepare("SELECT count(*) AS n FROM undo_steps").get() as { n: number }).n;
    expect(stored()).toBe(KEPT_STEPS);

    const next = await restarted(over);
    let undone = 0;
    while (next.undo() !== undefined) undone++;
    expect(undone).toBe(KEPT_STEPS);
    // The oldest steps kept are those after the 201st toggle: today is on again.
    expect(next.getState().taskList[0]?.today).toBe(true);
  });

  it("a task deleted and brought back by undo has its timer runs linked again, with the same row", async () => {
    const over = storeOverSqlite();
    seed(over.service, outline("A a0\nB a1\n  B1 a0"));
    over.service.connection
      .prepare("INSERT INTO task_histories (id, task_id, status, target_time, elapsed_time, title_snapshot) VALUES ('run', 'B', 'done', 60, 30, 'B')")
      .run();
    const linked = () =>
      over.service.connection.prepare("SELECT tasks.id, tasks.title FROM task_histories JOIN tasks ON tasks.id = task_histories.task_id").all();
    await over.store.fetchAll();
    const before = over.tableRows();
    over.store.dispatch({ type: "updateTitle", payload: { taskId: "B", newTitle: "" } });
    over.store.dispatch({ type: "deleteRow", payload: { taskId: "B", direction: "before" } }, { source: "followUp" });
    await over.store.synced();
    expect(linked()).toEqual([]);
    over.store.undo();
    await over.store.synced();
    expect(over.tableRows()).toEqual(before);
    expect(linked()).toEqual([{ id: "B", title: "B" }]);
  });
});
