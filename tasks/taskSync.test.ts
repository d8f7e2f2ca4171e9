import fc from "fast-check";
import { afterEach, beforeEach, describe, expect, it, type MockInstance, vi } from "vitest";
import { bridgeError } from "../bridge/testing/bridgeError";
import type { Invoker } from "../storage/database";
import { failing } from "../storage/testing/invokers";
import { PROPERTY_TIMEOUT_MS, randomAction, randomTree } from "./testing/arbitraries";
import { seed, type StoreOverSqlite, storeOverSqlite, writtenFields } from "./testing/sqliteTaskStore";

// The sample tasks the migrations insert.
const SAMPLE_1 = "249727cd-d71e-4c69-8359-a9d0226f6a76";
const SAMPLE_2 = "3677d385-c25c-4dc3-bdc3-f2e6523dd57d";
const SAMPLE_CHILD = "cb15e08c-2133-43e9-98cd-d21c80a65f5c";

const databaseLocked = bridgeError("error returned from database: (code: 5) database is locked", "sqlite", 5);

let errors: MockInstance<typeof console.error>;
beforeEach(() => {
  errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const isWrite = (operation: string) => operation === "execute";
// A write of the task rows themselves, not of the undo history that follows them.
const isTaskWrite = (operation: string, args: Record<string, unknown>) =>
  isWrite(operation) && /\btasks\b/.test(String(args.query));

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
  }, PROPERTY_TIMEOUT_MS);

  it("logs a failed write and writes it on the retry", async () => {
    vi.useFakeTimers();
    let failures = 3;
    const { store, tableRows } = storeOverSqlite({
      wrap: (invoke) =>
        failing(
          invoke,
          (call) => isWrite(call.operation) && failures-- > 0,
          databaseLocked,
        ),
    });
    await store.fetchAll();
    store.dispatch({ type: "updateTitle", payload: { taskId: SAMPLE_1, newTitle: "書き直し" } });
    await store.synced();
    expect(errors).toHaveBeenCalledWith(
      "Failed to sync task list to DB:",
      databaseLocked,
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
        if (isTaskWrite(operation, args)) {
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
        if (isTaskWrite(operation, args)) executed.push([String(args.query).split(" (")[0] ?? "", args.values]);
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

// Every write that reaches the table, in the order the table took them.
function logWrites(service: StoreOverSqlite["service"]): () => string[] {
  service.connection.exec(`
    CREATE TABLE writes (n INTEGER PRIMARY KEY, what TEXT);
    CREATE TRIGGER log_insert AFTER INSERT ON tasks BEGIN INSERT INTO writes (what) VALUES ('insert ' || NEW.title); END;
    CREATE TRIGGER log_update AFTER UPDATE ON tasks BEGIN
      INSERT INTO writes (what) VALUES ('update ' || NEW.title || ' ' || NEW.today);
    END;
    CREATE TRIGGER log_delete AFTER DELETE ON tasks BEGIN INSERT INTO writes (what) VALUES ('delete ' || OLD.title); END;`);
  return () =>
    (service.connection.prepare("SELECT what FROM writes ORDER BY n").all() as { what: string }[]).map(
      (row) => row.what,
    );
}

const title = (rows: { id: string; title: string }[], id: string) => rows.find((row) => row.id === id)?.title;

describe("a failed write never holds back the writes after it", () => {
  it("sets aside a statement the database refuses for good and writes everything else, in order", async () => {
    const { service, store, tableRows } = storeOverSqlite();
    // The database itself refuses one title, every time it is sent.
    service.connection.exec(`CREATE TRIGGER refuse BEFORE UPDATE OF title ON tasks WHEN NEW.title = '拒否'
      BEGIN SELECT RAISE(ABORT, 'this title is refused'); END`);
    const writes = logWrites(service);
    await store.fetchAll();
    store.dispatch({ type: "updateTitle", payload: { taskId: SAMPLE_1, newTitle: "一" } });
    store.dispatch({ type: "updateTitle", payload: { taskId: SAMPLE_2, newTitle: "拒否" } });
    store.dispatch({ type: "toggleToday", payload: { taskId: SAMPLE_2 } });
    store.dispatch({ type: "updateTitle", payload: { taskId: SAMPLE_CHILD, newTitle: "三" } });
    await store.synced();
    // Further dispatches, on the refused task too, as long as its title stays refused.
    store.dispatch({ type: "addRow", payload: { targetId: SAMPLE_1, title: "四", direction: "after" } });
    store.dispatch({ type: "updateTitle", payload: { taskId: SAMPLE_1, newTitle: "一二" } });
    await store.synced();

    expect(writes()).toEqual(["update 一 0", "update 三 0", "insert 四", "update 一二 0"]);
    expect(errors).toHaveBeenCalledWith(
      "Set aside a task change the database refuses:",
      { kind: "update", taskId: SAMPLE_2, fields: { title: "拒否" } },
      bridgeError("error returned from database: (code: 1811) this title is refused", "sqlite", 1811),
    );
    // Sent once per record, not again with every later sync.
    expect(errors.mock.calls.filter(([message]) => message !== "Failed to sync task list to DB:")).toHaveLength(2);
    expect(title(tableRows(), SAMPLE_2)).toBe("サンプルタスク2");
    expect(store.getState().taskList.find((task) => task.id === SAMPLE_2)?.title).toBe("拒否");

    // The next edit of that task carries every column that still differs: screen and table agree.
    store.dispatch({ type: "updateTitle", payload: { taskId: SAMPLE_2, newTitle: "受理" } });
    await store.synced();
    expect(writes().slice(4)).toEqual(["update 受理 1"]);
    expect(tableRows()).toEqual(writtenFields(store.getState().taskList));
  });

  it("takes an insert whose answer was lost as written and brings its row up to date", async () => {
    vi.useFakeTimers();
    let loseNextInsertAnswer = true;
    const { service, store, tableRows } = storeOverSqlite({
      wrap: (invoke) => async (service, operation, args) => {
        const answer = await invoke(service, operation, args);
        if (loseNextInsertAnswer && String(args.query).startsWith("INSERT")) {
          loseNextInsertAnswer = false;
          throw new Error("the answer never came");
        }
        return answer;
      },
    });
    const writes = logWrites(service);
    await store.fetchAll();
    store.dispatch({ type: "addRow", payload: { targetId: SAMPLE_1, title: "新", direction: "after" } });
    await store.synced();
    const added = store.getState().taskList[1]?.id ?? "";
    store.dispatch({ type: "updateTitle", payload: { taskId: added, newTitle: "新しい" } });
    store.dispatch({ type: "toggleToday", payload: { taskId: SAMPLE_2 } });
    await store.synced();

    expect(writes()).toEqual(["insert 新", "update 新しい 0", "update サンプルタスク2 1"]);
    expect(tableRows()).toEqual(writtenFields(store.getState().taskList));
    expect(errors).not.toHaveBeenCalledWith(
      "Set aside a task change the database refuses:",
      expect.anything(),
      expect.anything(),
    );
    expect(vi.getTimerCount()).toBe(0);
  });

  it("loses nothing while the database stays locked for ten seconds", async () => {
    vi.useFakeTimers();
    const lockedUntil = Date.now() + 10_000;
    const { service, store, tableRows } = storeOverSqlite({
      wrap: (invoke) =>
        failing(
          invoke,
          (call) => isWrite(call.operation) && Date.now() < lockedUntil,
          databaseLocked,
        ),
    });
    const writes = logWrites(service);
    await store.fetchAll();
    const typed = ["タ", "タス", "タスク"];
    for (const [k, newTitle] of typed.entries()) {
      store.dispatch({ type: "updateTitle", payload: { taskId: SAMPLE_1, newTitle } });
      await vi.advanceTimersByTimeAsync(1_500 * k);
    }
    store.dispatch({ type: "addRow", payload: { targetId: SAMPLE_1, title: "追加", direction: "after" } });
    store.dispatch({ type: "indent", payload: { taskId: SAMPLE_2 } });
    store.dispatch({ type: "deleteRow", payload: { taskId: SAMPLE_CHILD, direction: "before" } });
    expect(writes()).toEqual([]);

    await vi.advanceTimersByTimeAsync(30_000);
    await store.synced();
    expect(tableRows()).toEqual(writtenFields(store.getState().taskList));
    expect(writes().filter((write) => write.startsWith("insert"))).toEqual(["insert 追加"]);
    expect(errors.mock.calls.every(([message]) => message === "Failed to sync task list to DB:")).toBe(true);
    expect(vi.getTimerCount()).toBe(0);
  });
});
