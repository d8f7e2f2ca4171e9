import fc from "fast-check";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { TaskList } from "../task";
import { randomAction, randomTree } from "../testing/arbitraries";
import { seed, type StoreOverSqlite, storeOverSqlite, writtenFields } from "../testing/sqliteTaskStore";
import { createTaskStore, type TaskStore } from "../taskStore";
import { TaskRepository } from "../../storage/taskRepository";
import { UndoStepRepository } from "../../storage/undoStepRepository";
import { Database } from "../../storage/database";
import { storedRow } from "./rowChanges";

beforeEach(() => {
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});
afterEach(() => {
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
  });
});
