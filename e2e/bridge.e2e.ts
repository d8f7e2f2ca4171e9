import { afterEach, describe, expect, it } from "vitest";

import { type RunningApp, launchApp, quitLaunchedApps } from "./harness/app";
import { invokeInPage } from "./harness/hostCalls";
import { inPage } from "./harness/page";

afterEach(quitLaunchedApps);

const DB = "sqlite:nubo.db";

// The page's own way to the host, for messages the bridge's client would never send.
interface MessageHandlers {
  webkit: { messageHandlers: { nubo: { postMessage(message: unknown): Promise<string> } } };
}

// Runs a host operation in the page; answers the value, or {error} with the rejection's text.
async function call(app: RunningApp, operation: string, args: Record<string, unknown>): Promise<unknown> {
  const answer = await invokeInPage(app.driver, "storage", operation, { db: DB, ...args });
  return answer.ok ? answer.value : { error: answer.error };
}

describe("the bridge, from the page", () => {
  it("answers rows with their members in the order of the result columns", async () => {
    const app = await launchApp();
    await call(app, "load", {});
    const orders = await inPage(
      app.driver,
      async ({ host }, db: string) => {
        const select = async (query: string) => (await host.invoke("storage", "select", { db, query, values: [] })) as object[];
        const letters = await select("SELECT 1 AS a, 2 AS b, 3 AS c, 4 AS d");
        const reversed = await select("SELECT 1 AS zeta, 2 AS beta, 3 AS alpha");
        const tasks = await select("SELECT * FROM tasks");
        const histories = await select(
          "INSERT INTO task_histories (id, status, target_time, elapsed_time, title_snapshot) VALUES ('h', 'done', 1, 1, 't') RETURNING *",
        );
        return [letters, reversed, tasks, histories].map((rows) => Object.keys(rows[0] ?? {}));
      },
      DB,
    );
    expect(orders).toEqual([
      ["a", "b", "c", "d"],
      ["zeta", "beta", "alpha"],
      ["id", "parent_id", "position", "title", "done_at", "today", "created_at", "updated_at"],
      [
        "id",
        "task_id",
        "status",
        "target_time",
        "elapsed_time",
        "title_snapshot",
        "ancestor_titles_snapshot",
        "created_at",
        "updated_at",
      ],
    ]);
  });

  it("carries lone surrogates both ways as U+FFFD, and everything else as it is", async () => {
    const app = await launchApp();
    await call(app, "load", {});
    // WebDriver hands the page the lone unit itself, not a replacement.
    expect(await inPage(app.driver, (_, text: string) => text.charCodeAt(2).toString(16), "半分\ud83d")).toBe("d83d");
    const insert = "INSERT INTO tasks (id, position, title) VALUES ($1, 'z', $2)";
    expect(await call(app, "execute", { query: insert, values: ["half", "半分\ud83d"] })).toEqual([1, 4]);
    expect(await call(app, "execute", { query: insert, values: ["other-half", "\ude00残り"] })).toEqual([1, 5]);
    expect(await call(app, "execute", { query: insert, values: ["whole", "😀 e\u0301 漢字"] })).toEqual([1, 6]);
    expect(
      await call(app, "select", { query: "SELECT id, title FROM tasks WHERE position = 'z' ORDER BY rowid", values: [] }),
    ).toEqual([
      { id: "half", title: "半分\ufffd" },
      { id: "other-half", title: "\ufffd残り" },
      { id: "whole", title: "😀 e\u0301 漢字" },
    ]);
    // A value and a name in the request, the same text in the answer.
    expect(await call(app, "select", { query: 'SELECT $1 AS "k\udbff"', values: ["a\udfffb"] })).toEqual([
      { "k\ufffd": "a\ufffdb" },
    ]);
    // An error text that quotes the request.
    expect(await call(app, "select", { query: 'SELECT * FROM "x\ud83d"', values: [] })).toEqual({
      error: "error returned from database: (code: 1) no such table: x\ufffd",
    });
    // Text stored with an encoded surrogate is not UTF-8: it answers null, as any such text.
    expect(await call(app, "select", { query: "SELECT CAST(X'EDA0BD' AS TEXT) AS t", values: [] })).toEqual([
      { t: null },
    ]);
  });

  it("says which requests it cannot read, and refuses messages from outside the page script", async () => {
    const app = await launchApp();
    const answers = await inPage(app.driver, async ({ host }) => {
      // Requests of the wrong shape, which the client's types would not let through.
      const loose = host as unknown as { invoke(...args: unknown[]): Promise<unknown> };
      const outcome = (promise: Promise<unknown>) => promise.then((value) => ({ value }), (error: unknown) => ({ error: (error as Error).message }));
      const { nubo } = (window as unknown as MessageHandlers).webkit.messageHandlers;
      return {
        serviceNotText: await outcome(loose.invoke(7, "select", {})),
        argumentsNotObject: await outcome(loose.invoke("storage", "load", ["sqlite:nubo.db"])),
        unserialisable: await outcome(loose.invoke("storage", "load", { db: 1n })),
        foreign: await nubo.postMessage({ service: "storage", operation: "load", args: "{}" }),
        forgedToken: await nubo.postMessage({ token: "guess", service: "app", operation: "version", args: "{}" }),
        stillServed: await outcome(loose.invoke("app", "version", {})),
      };
    });
    expect(answers).toEqual({
      serviceNotText: { error: "malformed request: service, operation and args must be texts" },
      argumentsNotObject: { error: "malformed request: the arguments are not an object" },
      unserialisable: { error: expect.stringMatching(/^request not sent: .*BigInt/) as unknown },
      foreign: '{"ok":false,"error":"request refused: only the Nubo page may call the host","code":"refused"}',
      forgedToken: '{"ok":false,"error":"request refused: only the Nubo page may call the host","code":"refused"}',
      stillServed: { value: "0.4.0" },
    });
  });

  it("rejects with a BridgeError that carries the failure's code, and SQLite's own for its failures", async () => {
    const app = await launchApp();
    await call(app, "load", {});
    const failures = await inPage(app.driver, async ({ host }, db: string) => {
      // Requests of the wrong shape, which the client's types would not let through.
      const loose = host as unknown as { invoke(...args: unknown[]): Promise<unknown> };
      const failure = (promise: Promise<unknown>) =>
        promise.then(
          (value) => ({ value }),
          (error: unknown) => {
            // WebDriver hands a member left undefined back as null: a left-out code stays left out.
            const { name, message, code, sqliteCode } = error as Error & { code?: string; sqliteCode?: number };
            return { isError: error instanceof Error, name, message, code, ...(sqliteCode === undefined ? {} : { sqliteCode }) };
          },
        );
      const select = (args: Record<string, unknown>) => host.invoke("storage", "select", { db, values: [], ...args });
      return {
        malformedRequest: await failure(loose.invoke("storage", "load", [db])),
        notSent: await failure(loose.invoke("storage", "load", { db: 1n })),
        unknownCommand: await failure(host.invoke("storage", "drop", {})),
        invalidArgument: await failure(select({ query: 3 })),
        sqlite: await failure(host.invoke("storage", "execute", { db, query: "INSERT INTO tasks (id, position) VALUES ('n', 'a9')", values: [] })),
        invalidValue: await failure(select({ query: "SELECT :name" })),
        failed: await failure(select({ db: "sqlite:other.db", query: "SELECT 1" })),
      };
    }, DB);
    const bridgeError = (code: string, message: unknown, sqliteCode?: number) => ({
      isError: true,
      name: "Error",
      message,
      code,
      ...(sqliteCode === undefined ? {} : { sqliteCode }),
    });
    expect(failures).toEqual({
      malformedRequest: bridgeError("malformedRequest", "malformed request: the arguments are not an object"),
      notSent: bridgeError("malformedRequest", expect.stringMatching(/^request not sent: .*BigInt/)),
      unknownCommand: bridgeError("unknownCommand", "unknown host operation storage.drop"),
      invalidArgument: bridgeError("invalidArgument", "invalid arguments: `query` must be a text"),
      sqlite: bridgeError(
        "sqlite",
        "error returned from database: (code: 1299) NOT NULL constraint failed: tasks.title",
        1299,
      ),
      invalidValue: bridgeError(
        "invalidValue",
        "encountered unexpected or invalid data: unsupported SQL parameter format: :name",
      ),
      failed: bridgeError("failed", "database sqlite:other.db not loaded"),
    });
  });
});
