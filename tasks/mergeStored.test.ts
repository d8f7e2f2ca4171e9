import { afterEach, describe, expect, it, vi } from "vitest";

import { recording } from "../storage/testing/invokers";
import { storeOverSqlite } from "./testing/sqliteTaskStore";

// The sample tasks the migrations insert.
const SAMPLE_1 = "249727cd-d71e-4c69-8359-a9d0226f6a76";
const SAMPLE_2 = "3677d385-c25c-4dc3-bdc3-f2e6523dd57d";
const SAMPLE_CHILD = "cb15e08c-2133-43e9-98cd-d21c80a65f5c";
const ARRIVED = "0b6f1d0e-7a51-4c6e-9a55-1f3c2d4e5f60";

afterEach(() => {
  vi.restoreAllMocks();
});

// Rows another device's changes wrote into the table, as the host's merge writes them.
function writeAsAnotherDevice(connection: ReturnType<typeof storeOverSqlite>["service"]["connection"]) {
  const stamp = "2026-12-18T00:00:00.000Z";
  connection.prepare("UPDATE tasks SET title = ? WHERE id = ?").run("別の端末で直した", SAMPLE_2);
  connection.prepare("DELETE FROM tasks WHERE id = ?").run(SAMPLE_CHILD);
  connection
    .prepare(
      "INSERT INTO tasks (id, parent_id, position, title, done_at, today, created_at, updated_at) VALUES (?, ?, ?, ?, NULL, 0, ?, ?)",
    )
    .run(ARRIVED, SAMPLE_1, "a0", "届いたタスク", stamp, stamp);
}

describe("TaskStore.mergeStored", () => {
  it("puts rows written by another device into the list without a step and without writing them back", async () => {
    let calls: ReturnType<typeof recording>["calls"] = [];
    const over = storeOverSqlite({
      wrap: (invoke) => {
        const recorder = recording(invoke);
        calls = recorder.calls;
        return recorder.invoke;
      },
    });
    const { store, service } = over;
    await store.fetchAll();
    store.dispatch(
      { type: "updateTitle", payload: { taskId: SAMPLE_1, newTitle: "自分の編集" } },
      { source: "typing" },
    );
    await store.synced();

    writeAsAnotherDevice(service.connection);
    const before = over.tableRows();
    calls.length = 0;
    await store.mergeStored([SAMPLE_2, SAMPLE_CHILD, ARRIVED]);
    await store.synced();

    expect(store.getState().taskList.map((task) => [task.title, task.depth])).toEqual([
      ["自分の編集", 0],
      ["届いたタスク", 1],
      ["別の端末で直した", 0],
    ]);
    // Only reads, of the named rows alone: the rows are the table's already, and a pass that
    // changed three tasks must not read a list of thousands.
    expect(calls.filter((call) => call.operation !== "select")).toEqual([]);
    expect(calls.map((call) => call.values)).toEqual([[JSON.stringify([SAMPLE_2, SAMPLE_CHILD, ARRIVED])]]);
    expect(over.tableRows()).toEqual(before);

    // Undo walks this device's own edit, not the other device's, and writes only that.
    store.undo();
    await store.synced();
    const taskWrites = calls.filter((call) => call.operation === "execute" && /\btasks\b/.test(call.query ?? ""));
    expect(taskWrites.length).toBeGreaterThan(0);
    expect(taskWrites.every((call) => call.values?.includes(SAMPLE_1))).toBe(true);
    expect(store.getState().taskList.map((task) => task.title)).toEqual([
      "サンプルタスク1",
      "届いたタスク",
      "別の端末で直した",
    ]);
    expect(store.undo()).toBeUndefined();
  });

  it("keeps an edit of this device that is not written yet over the row read back", async () => {
    const { store, service, tableRows } = storeOverSqlite();
    await store.fetchAll();
    service.connection.prepare("UPDATE tasks SET title = ? WHERE id = ?").run("遠くの題", SAMPLE_1);
    // Typed while the rows are being read: it is newer than what the table holds.
    const reading = store.mergeStored([SAMPLE_1]);
    store.dispatch({ type: "updateTitle", payload: { taskId: SAMPLE_1, newTitle: "手元の題" } }, { source: "typing" });
    await reading;
    await store.synced();
    expect(store.getState().taskList[0]?.title).toBe("手元の題");
    expect(tableRows().find((row) => row.id === SAMPLE_1)?.title).toBe("手元の題");
  });

  it("leaves the very same list when the rows read back are what it shows", async () => {
    const { store } = storeOverSqlite();
    await store.fetchAll();
    const list = store.getState().taskList;
    await store.mergeStored([SAMPLE_1, SAMPLE_2]);
    expect(store.getState().taskList).toBe(list);
  });
});
