import { describe, expect, it } from "vitest";
import { SqliteTestService } from "./sqliteService";

async function loaded() {
  const service = new SqliteTestService();
  await service.invoke("storage", "load", { db: "sqlite:nubo.db" });
  const run = (operation: string, query: string, values: unknown[] = []) =>
    service.invoke("storage", operation, { db: "sqlite:nubo.db", query, values });
  return { service, run };
}

// The sync and repository tests rely on this stand-in storing values as the host would.
describe("the test stand-in for the storage service", () => {
  it("builds the database with the migrations: three sample tasks, no done column", async () => {
    const { run } = await loaded();
    const rows = (await run("select", "SELECT id, parent_id, position, today, done_at FROM tasks")) as unknown[];
    expect(rows).toHaveLength(3);
    const columns = (await run("select", "SELECT name FROM pragma_table_info('tasks')")) as { name: string }[];
    expect(columns.map((c) => c.name)).not.toContain("done");
  });

  it("binds values by JSON type and answers by storage class", async () => {
    const { run } = await loaded();
    await run(
      "execute",
      "INSERT INTO task_histories (id, task_id, status, elapsed_time, target_time, title_snapshot) VALUES ($2, $1, $3, $4, $5, $6)",
      [null, "h1", "done", 12.345, 1500, 1],
    );
    await run(
      "execute",
      "INSERT INTO task_histories (id, status, elapsed_time, target_time, title_snapshot, ancestor_titles_snapshot) VALUES (?, ?, ?, ?, ?, ?)",
      ["h2", "done", 3, 4, true, ["a", 1]],
    );
    const rows = await run(
      "select",
      "SELECT id, task_id, elapsed_time, typeof(elapsed_time) AS e, target_time, typeof(target_time) AS t, title_snapshot, ancestor_titles_snapshot FROM task_histories ORDER BY id",
    );
    expect(rows).toEqual([
      {
        id: "h1",
        task_id: null,
        elapsed_time: 12.345,
        e: "real",
        target_time: 1500,
        t: "integer",
        title_snapshot: "1.0",
        ancestor_titles_snapshot: "[]",
      },
      {
        id: "h2",
        task_id: null,
        elapsed_time: 3,
        e: "integer",
        target_time: 4,
        t: "integer",
        title_snapshot: "true",
        ancestor_titles_snapshot: '["a",1]',
      },
    ]);
  });

  it("leaves parameters beyond the values NULL and reports SQLite's failure", async () => {
    const { run } = await loaded();
    await expect(
      run("execute", "INSERT INTO tasks (id, position, title) VALUES ($1, $2, $3)", ["x", "a5"]),
    ).rejects.toThrow("error returned from database: (code: 1299) NOT NULL constraint failed: tasks.title");
    await expect(run("select", "SELECT :name")).rejects.toThrow(
      "encountered unexpected or invalid data: unsupported SQL parameter format: :name",
    );
  });

  it("refuses statements before a load", async () => {
    const service = new SqliteTestService();
    await expect(
      service.invoke("storage", "select", { db: "sqlite:nubo.db", query: "SELECT 1", values: [] }),
    ).rejects.toThrow("database sqlite:nubo.db not loaded");
  });
});
