import { describe, expect, it } from "vitest";
import type { TaskHistory } from "../foundation/records";
import { archiveText, parseArchive } from "../reports/export/archive";
import { ArchiveRepository } from "../storage/archiveRepository";
import { Database } from "../storage/database";
import { SqliteTestService } from "../storage/testing/sqliteService";

function database() {
  const service = new SqliteTestService();
  return { archive: new ArchiveRepository(new Database(service.invoke)), raw: service.connection };
}

// Every column of every row, with the storage class SQLite keeps for each value.
function dump(raw: SqliteTestService["connection"]) {
  const typed = (table: string) => {
    const columns = (raw.prepare(`SELECT name FROM pragma_table_info('${table}')`).all() as { name: string }[]).map((c) => c.name);
    return raw
      .prepare(`SELECT ${columns.map((c) => `${c}, typeof(${c}) AS ${c}__type`).join(", ")} FROM ${table} ORDER BY id`)
      .all();
  };
  return { tasks: typed("tasks"), task_histories: typed("task_histories") };
}

function fillWithEveryKindOfRow(raw: SqliteTestService["connection"]) {
  raw.exec(`
    INSERT INTO tasks (id, parent_id, position, title, done_at, today, created_at, updated_at) VALUES
      ('p', NULL, 'a2', '仕事 "本業", 第一', NULL, 1, '2025-01-01T00:00:00.000Z', '2025-02-01T00:00:00.000Z'),
      ('c', 'p', 'a0', '改行
を含む 🍅', '2025-03-01T09:00:00.123Z', 0, '2025-01-02T00:00:00.000Z', '2025-03-01T09:00:00.123Z'),
      ('orphan', 'gone', 'Zz', '', NULL, 0, '2025-01-03T00:00:00.000Z', '2025-01-03T00:00:00.000Z');
    INSERT INTO task_histories (id, task_id, status, target_time, elapsed_time, title_snapshot, ancestor_titles_snapshot, created_at, updated_at) VALUES
      ('r1', 'c', 'done', 1800, 1799.625, '改行
を含む 🍅', '["仕事 \\"本業\\", 第一"]', '2025-03-01T09:00:00.000Z', '2025-03-01T09:00:00.000Z'),
      ('r2', NULL, 'not_done', 60, 60, 'タイプした題', '[]', '2025-03-02T00:00:00.000Z', '2025-03-05T00:00:00.000Z'),
      ('r3', NULL, 'pomodoro_work', 1500, 1500, 'ポモドーロ作業 #1', '[]', '2025-03-03T00:00:00.000Z', '2025-03-03T00:00:00.000Z'),
      ('r4', NULL, 'pomodoro_break', 300, 0, '休憩', '[]', '2025-03-03T00:05:00.000Z', '2025-03-03T00:05:00.000Z'),
      ('r5', 'deleted', 'done', 0, 12.5, '消したタスク', '["家","片付け"]', '2025-03-04T00:00:00.000Z', '2025-03-04T00:00:00.000Z');
  `);
}

describe("a full export and its import", () => {
  it("gives back the same rows, column by column and type by type, in a fresh database", async () => {
    const source = database();
    source.raw.exec("DELETE FROM tasks");
    fillWithEveryKindOfRow(source.raw);
    const text = archiveText(await source.archive.readAll(), "2025-04-01T00:00:00.000Z");

    const fresh = database();
    fresh.raw.exec("INSERT INTO undo_steps (format, changes, caret_before, caret_after) VALUES (1, '[]', 'null', 'null')");
    await fresh.archive.replaceAll(parseArchive(text));
    expect(dump(fresh.raw)).toEqual(dump(source.raw));
    expect(dump(fresh.raw).task_histories).toHaveLength(5);
    // Steps of the replaced list would write its rows into the imported one.
    expect(fresh.raw.prepare("SELECT count(*) AS steps FROM undo_steps").get()).toEqual({ steps: 0 });
  });

  it("replaces all or nothing: a failing row leaves the database as it was", async () => {
    const target = database();
    const before = dump(target.raw);
    const source = database();
    fillWithEveryKindOfRow(source.raw);
    const rows = await source.archive.readAll();
    // A run whose status is NULL fails the table's NOT NULL after the tasks are already in.
    const broken = { ...rows, task_histories: [...rows.task_histories, { ...rows.task_histories[0], id: "x", status: null } as unknown as TaskHistory] };
    await expect(target.archive.replaceAll(broken)).rejects.toThrow(/NOT NULL/);
    expect(dump(target.raw)).toEqual(before);
    expect(target.raw.inTransaction).toBe(false);
  });

  it.each([
    ["not JSON", "{", /JSON/],
    ["another program's file", '{"format":"x","version":1,"tasks":[],"task_histories":[]}', /not an export of Nubo/],
    ["a later version", '{"format":"nubo-export","version":2,"tasks":[],"task_histories":[]}', /version 2/],
    ["a run of an unknown status", '{"format":"nubo-export","version":1,"tasks":[],"task_histories":[{"id":"a","task_id":null,"status":"nap","target_time":1,"elapsed_time":1,"title_snapshot":"","ancestor_titles_snapshot":"[]","created_at":"","updated_at":""}]}', /task_histories\[0\]\.status/],
    ["a task twice", '{"format":"nubo-export","version":1,"tasks":[{"id":"a","parent_id":null,"position":"a0","title":"","done_at":null,"today":0,"created_at":"","updated_at":""},{"id":"a","parent_id":null,"position":"a1","title":"","done_at":null,"today":0,"created_at":"","updated_at":""}],"task_histories":[]}', /tasks\[1\]\.id appears twice/],
  ])("refuses %s before touching the database", (_, text, error) => {
    expect(() => parseArchive(text)).toThrow(error);
  });
});
