import fc from "fast-check";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Invoker } from "../storage/database";
import { failing } from "../storage/testing/invokers";
import { randomAction, randomTree } from "./testing/arbitraries";
import { seed, storeOverSqlite, writtenFields } from "./testing/sqliteTaskStore";

// The sample tasks the migrations insert.
const SAMPLE_1 = "249727cd-d71e-4c69-8359-a9d0226f6a76";
const SAMPLE_2 = "3677d385-c25c-4dc3-bdc3-f2e6523dd57d";
const SAMPLE_CHILD = "cb15e08c-2133-43e9-98cd-d21c80a65f5c";

let errors: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const isWrite = (operation: string) => operation === "execute";

describe("the sync to the database", () => {
  it("leaves the table equal to the list after any dispatches, even with writes failing on the way", async () => {
    await fc.assert(
      fc.asyncProperty(
        randomTree,
        fc.array(fc.tuple(randomAction, fc.boolean()), { minLength: 1, maxLength: 25 }),
        fc.array(fc.nat(3), { minLength: 1, maxLength: 10 }),
        async (tree, steps, failurePattern) => {
          vi.useFakeTimers();
          let writes = 0;
          let failuresOn = true;
          const { service, store, tableRows } = storeOverSqlite({
            wrap: (invoke) =>
              failing(
                invoke,
                (call) =>
                  isWrite(call.operation) && failuresOn && failurePattern[writes++ % failurePattern.length] === 0,
              ),
          });
          seed(service, tree);
          await store.fetchAll();
          for (const [makeAction, wait] of steps) {
            store.dispatch(makeAction(store.getState().taskList));
            if (wait) await store.synced();
          }
          failuresOn = false;
          await store.synced();
          await vi.runOnlyPendingTimersAsync();
          await store.synced();
          expect(tableRows()).toEqual(writtenFields(store.getState().taskList));
          vi.useRealTimers();
        },
      ),
      { numRuns: 150 },
    );
  });

  it("logs a failed write and writes it on the retry", async () => {
    vi.useFakeTimers();
    let failures = 3;
    const { store, tableRows } = storeOverSqlite({
      wrap: (invoke) =>
        failing(
          invoke,
          (call) => isWrite(call.operation) && failures-- > 0,
          "error returned from database: (code: 5) database is locked",
        ),
    });
    await store.fetchAll();
    store.dispatch({ type: "updateTitle", payload: { taskId: SAMPLE_1, newTitle: "書き直し" } });
    await store.synced();
    expect(errors).toHaveBeenCalledWith(
      "Failed to sync task list to DB:",
      new Error("error returned from database: (code: 5) database is locked"),
    );
    const title = () => tableRows().find((row) => row.id === SAMPLE_1)?.title;
    expect(title()).toBe("サンプルタスク1");

    // The retries come after one, then two more seconds; the third succeeds.
    await vi.advanceTimersByTimeAsync(1_000);
    expect(errors).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(1_999);
    expect(errors).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(1);
    expect(errors).toHaveBeenCalledTimes(3);
    await vi.advanceTimersByTimeAsync(4_000);
    await store.synced();
    expect(title()).toBe("書き直し");
    expect(vi.getTimerCount()).toBe(0);
  });

  it("writes what a failed sync left with the next dispatch's sync", async () => {
    let failNext = true;
    const { store, tableRows } = storeOverSqlite({
      wrap: (invoke) =>
        failing(invoke, (call) => {
          const fail = isWrite(call.operation) && failNext;
          if (isWrite(call.operation)) failNext = false;
          return fail;
        }),
    });
    await store.fetchAll();
    store.dispatch({ type: "toggleToday", payload: { taskId: SAMPLE_1 } });
    store.dispatch({ type: "updateTitle", payload: { taskId: SAMPLE_1, newTitle: "x" } });
    await store.synced();
    expect(tableRows().find((row) => row.id === SAMPLE_1)).toMatchObject({ title: "x", today: true });
  });

  it("sends statements in dispatch order even when the database answers out of order", async () => {
    const executed: unknown[][] = [];
    // Each request takes less time than the one before, so overlapping syncs would overtake.
    let delay = 40;
    const slow =
      (invoke: Invoker): Invoker =>
      async (service, operation, args) => {
        if (isWrite(operation)) {
          await new Promise((resolve) => setTimeout(resolve, (delay -= 10)));
          executed.push(args.values as unknown[]);
        }
        return invoke(service, operation, args);
      };
    const { store, tableRows } = storeOverSqlite({ wrap: slow });
    await store.fetchAll();
    for (const newTitle of ["a", "ab", "abc"])
      store.dispatch({ type: "updateTitle", payload: { taskId: SAMPLE_1, newTitle } });
    await store.synced();
    expect(executed).toEqual([
      ["a", SAMPLE_1],
      ["ab", SAMPLE_1],
      ["abc", SAMPLE_1],
    ]);
    expect(tableRows().find((row) => row.id === SAMPLE_1)?.title).toBe("abc");
  });

  it("writes one statement per change: an insert with the whole record, the changed columns, a delete", async () => {
    const executed: [string, unknown][] = [];
    const { store } = storeOverSqlite({
      wrap: (invoke) => (service, operation, args) => {
        if (isWrite(operation)) executed.push([String(args.query).split(" (")[0] ?? "", args.values]);
        return invoke(service, operation, args);
      },
    });
    await store.fetchAll();
    store.dispatch({ type: "addRow", payload: { targetId: SAMPLE_1, title: "新しい", direction: "after" } });
    store.dispatch({ type: "toggleToday", payload: { taskId: SAMPLE_2 } });
    store.dispatch({ type: "deleteRow", payload: { taskId: SAMPLE_2, direction: "after" } });
    await store.synced();
    const stamp: unknown = expect.stringMatching(/Z$/);
    const setClause = (column: string) =>
      `UPDATE tasks SET ${column} = $1, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id IN`;
    expect(executed).toEqual([
      ["INSERT INTO tasks", [expect.any(String), null, "a0V", "新しい", null, 0, stamp, stamp]],
      [setClause("today"), [1, SAMPLE_2]],
      [setClause("title"), ["サンプルタスク2サンプル子タスク", SAMPLE_2]],
      ["DELETE FROM tasks WHERE id = $1", [SAMPLE_CHILD]],
    ]);
  });
});
