import { afterEach, describe, expect, it, vi } from "vitest";
import type { StoredTask } from "../foundation/records";
import { Database } from "./database";
import { TaskRepository } from "./taskRepository";
import { recording } from "./testing/invokers";
import { SqliteTestService } from "./testing/sqliteService";

function setup() {
  const service = new SqliteTestService();
  const { invoke, calls } = recording(service.invoke);
  return { repository: new TaskRepository(new Database(invoke)), calls, raw: service.connection };
}

const task: StoredTask = {
  id: "t1",
  parent_id: null,
  position: "a5",
  title: "書く",
  done_at: null,
  today: true,
  created_at: "2026-01-02T03:04:05.678Z",
  updated_at: "2026-01-02T03:04:05.678Z",
};

const rowOf = (raw: ReturnType<typeof setup>["raw"], id: string) =>
  raw.prepare("SELECT today, title, updated_at FROM tasks WHERE id = ?").get(id) as {
    today: number;
    title: string;
    updated_at: string;
  };

afterEach(() => {
  vi.restoreAllMocks();
});

describe("TaskRepository", () => {
  it("reads the migrated sample tasks as records with today as a boolean", async () => {
    const { repository } = setup();
    const tasks = await repository.getAll();
    expect(
      tasks.map(({ id, parent_id, position, title, today, done_at }) => ({
        id,
        parent_id,
        position,
        title,
        today,
        done_at,
      })),
    ).toEqual([
      {
        id: "249727cd-d71e-4c69-8359-a9d0226f6a76",
        parent_id: null,
        position: "a0",
        title: "サンプルタスク1",
        today: false,
        done_at: null,
      },
      {
        id: "3677d385-c25c-4dc3-bdc3-f2e6523dd57d",
        parent_id: null,
        position: "a1",
        title: "サンプルタスク2",
        today: false,
        done_at: null,
      },
      {
        id: "cb15e08c-2133-43e9-98cd-d21c80a65f5c",
        parent_id: "3677d385-c25c-4dc3-bdc3-f2e6523dd57d",
        position: "a0",
        title: "サンプル子タスク",
        today: false,
        done_at: null,
      },
    ]);
  });

  it("stores today as 1 and reads only a stored 1 as true", async () => {
    const { repository, raw } = setup();
    await repository.insert(task);
    expect(rowOf(raw, "t1").today).toBe(1);
    raw.prepare("UPDATE tasks SET today = 2 WHERE id = 't1'").run();
    const read = (await repository.getAll()).find((t) => t.id === "t1");
    expect(read).toEqual({ ...task, today: false });
  });

  it("builds one UPDATE from the changed columns, in the record's order, with the ids last", async () => {
    const { repository, calls, raw } = setup();
    await repository.insert(task);
    await repository.insert({ ...task, id: "t2" });
    await repository.update("t1", { title: "読む", today: false });
    await repository.update(["t1", "t2"], { today: true, position: "a6" });

    expect(calls.filter((c) => c.query?.startsWith("UPDATE")).map(({ query, values }) => [query, values])).toEqual([
      [
        "UPDATE tasks SET title = $1, today = $2, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id IN ($3)",
        ["読む", 0, "t1"],
      ],
      [
        "UPDATE tasks SET today = $1, position = $2, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id IN ($3, $4)",
        [1, "a6", "t1", "t2"],
      ],
    ]);
    const row = rowOf(raw, "t1");
    expect(row.title).toBe("読む");
    expect(row.updated_at).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(row.updated_at).not.toBe(task.updated_at);
  });

  it("writes today false as 0 when it is the only change", async () => {
    const { repository, raw } = setup();
    await repository.insert(task);
    await repository.update("t1", { today: false });
    expect(rowOf(raw, "t1").today).toBe(0);
  });

  it("sends nothing for no ids, and warns when there is nothing to set", async () => {
    const { repository, calls } = setup();
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    await repository.update([], { title: "x" });
    await repository.update(undefined, { title: "x" });
    expect(warn).not.toHaveBeenCalled();
    await repository.update(["t1"], {});
    expect(warn).toHaveBeenCalledWith("No fields to update for task with id", ["t1"]);
    expect(calls).toEqual([]);
  });

  it("deletes one row and leaves its children alone", async () => {
    const { repository } = setup();
    await repository.delete("3677d385-c25c-4dc3-bdc3-f2e6523dd57d");
    expect((await repository.getAll()).map((t) => t.title)).toEqual(["サンプルタスク1", "サンプル子タスク"]);
  });
});
