import { describe, expect, it, vi } from "vitest";
import { Database, type Invoker } from "./database";

function fakeHost(answers: (operation: string, args: Record<string, unknown>) => unknown) {
  const invoke = vi.fn<Invoker>((_service, operation, args) => Promise.resolve().then(() => answers(operation, args)));
  return invoke;
}

describe("Database", () => {
  it("loads the database once for overlapping first uses and names it in every statement", async () => {
    const invoke = fakeHost((operation, args) =>
      operation === "load" ? args.db : operation === "execute" ? [2, 7] : [],
    );
    const db = new Database(invoke);

    const [rows, result] = await Promise.all([
      db.select("SELECT 1", []),
      db.execute("DELETE FROM t WHERE id = $1", ["x"]),
    ]);
    await db.select("SELECT 2");

    expect(rows).toEqual([]);
    expect(result).toEqual({ rowsAffected: 2, lastInsertId: 7 });
    expect(invoke.mock.calls.map(([service, operation, args]) => [service, operation, args])).toEqual([
      ["storage", "load", { db: "sqlite:nubo.db" }],
      ["storage", "select", { db: "sqlite:nubo.db", query: "SELECT 1", values: [] }],
      ["storage", "execute", { db: "sqlite:nubo.db", query: "DELETE FROM t WHERE id = $1", values: ["x"] }],
      ["storage", "select", { db: "sqlite:nubo.db", query: "SELECT 2", values: [] }],
    ]);
  });

  it("hands a failed load to every waiting use and loads again on the next one", async () => {
    let loads = 0;
    const invoke = fakeHost((operation, args) => {
      if (operation !== "load") return [];
      loads++;
      if (loads === 1) throw new Error("Couldn't create app config dir");
      return args.db;
    });
    const db = new Database(invoke);

    const first = await Promise.allSettled([db.select("SELECT 1"), db.getDb()]);
    expect(first.map((outcome) => outcome.status === "rejected" && (outcome.reason as Error).message)).toEqual([
      "Couldn't create app config dir",
      "Couldn't create app config dir",
    ]);
    await expect(db.getDb()).resolves.toBe("sqlite:nubo.db");
    await db.getDb();
    expect(loads).toBe(2);
  });

  it("passes a failed statement on with the host's error text", async () => {
    const db = new Database(
      fakeHost((operation, args) => {
        if (operation === "load") return args.db;
        throw new Error("error returned from database: (code: 1) no such table: nope");
      }),
    );
    await expect(db.select("SELECT * FROM nope")).rejects.toThrow(
      "error returned from database: (code: 1) no such table: nope",
    );
  });
});
