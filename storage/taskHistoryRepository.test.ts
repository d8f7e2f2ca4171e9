import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { TaskHistory } from "../foundation/records";
import { Database } from "./database";
import { TaskHistoryRepository } from "./taskHistoryRepository";
import { SqliteTestService } from "./testing/sqliteService";

function setup() {
  const service = new SqliteTestService();
  return { histories: new TaskHistoryRepository(new Database(service.invoke)), raw: service.connection };
}

describe("TaskHistoryRepository", () => {
  it("stores a run under a new id and reads it back, elapsed before target", async () => {
    const { histories } = setup();
    const stored = await histories.insert({
      taskId: "t1",
      status: "done",
      elapsedTime: 12.345,
      targetTime: 1500,
      titleSnapshot: "書く",
      ancestorTitlesSnapshot: ["仕事", "原稿"],
    });
    expect(stored).toMatchObject({
      task_id: "t1",
      status: "done",
      elapsed_time: 12.345,
      target_time: 1500,
      title_snapshot: "書く",
      ancestor_titles_snapshot: '["仕事","原稿"]',
    });
    expect(stored?.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(stored?.created_at).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
  });

  it("fills what a pomodoro run lacks with null, the empty text and an empty list", async () => {
    const { histories } = setup();
    const stored = await histories.insert({ status: "pomodoro_work", elapsedTime: 1500, targetTime: 1500 });
    expect(stored).toMatchObject({ task_id: null, title_snapshot: "", ancestor_titles_snapshot: "[]" });
  });

  describe("today's runs, by the local date", () => {
    let savedTz: string | undefined;
    beforeEach(() => {
      savedTz = process.env.TZ;
      // Nine hours ahead of UTC: a run shortly after local midnight carries yesterday's UTC date.
      process.env.TZ = "Asia/Tokyo";
    });
    afterEach(() => {
      if (savedTz === undefined) delete process.env.TZ;
      else process.env.TZ = savedTz;
    });

    it("includes runs since local midnight and nothing from the local evening before", async () => {
      const { histories, raw } = setup();
      const midnight = new Date();
      midnight.setHours(0, 0, 0, 0);
      const at = (minutes: number) => new Date(midnight.getTime() + minutes * 60_000).toISOString();
      const insert = raw.prepare(
        "INSERT INTO task_histories (id, status, target_time, elapsed_time, title_snapshot, created_at) VALUES (?, 'done', 1, 1, '', ?)",
      );
      insert.run("yesterday 23:30", at(-30));
      insert.run("today 00:01", at(1));
      insert.run("today now", new Date().toISOString());

      expect((await histories.getToday()).map((run) => run.id)).toEqual(["today 00:01", "today now"]);
    });
  });

  describe("looking back and correcting", () => {
    function seeded() {
      const context = setup();
      for (const [id, createdAt] of [
        ["before", "2026-05-31T23:59:59.999Z"],
        ["first", "2026-06-01T00:00:00.000Z"],
        ["last", "2026-06-01T23:59:59.999Z"],
        ["after", "2026-06-02T00:00:00.000Z"],
      ])
        context.raw
          .prepare(
            "INSERT INTO task_histories (id, status, target_time, elapsed_time, title_snapshot, created_at, updated_at) " +
              "VALUES (?, 'done', 1500, 600, 'x', ?, ?)",
          )
          .run(id, createdAt, createdAt);
      return context;
    }

    it("reads the runs from the first bound up to, not including, the second", async () => {
      const { histories } = seeded();
      const runs = await histories.getBetween("2026-06-01T00:00:00.000Z", "2026-06-02T00:00:00.000Z");
      expect(runs.map((run) => run.id)).toEqual(["first", "last"]);
    });

    it("sums each day between its own bounds, leaving out days without runs and breaks from focused time", async () => {
      const { histories, raw } = seeded();
      raw.exec(`INSERT INTO task_histories (id, status, target_time, elapsed_time, title_snapshot, created_at) VALUES
        ('work', 'pomodoro_work', 1500, 1500, '', '2026-06-01T12:00:00.000Z'),
        ('break', 'pomodoro_break', 300, 300, '', '2026-06-01T12:30:00.000Z'),
        ('short', 'not_done', 60, 30.5, '', '2026-06-01T13:00:00.000Z')`);
      // Days of 23 and 25 hours, as bounds computed for a zone with a change would give.
      const totals = await histories.getDayTotals([
        { day: "2026-05-31", from: "2026-05-31T01:00:00.000Z", to: "2026-06-01T00:00:00.000Z" },
        { day: "2026-06-01", from: "2026-06-01T00:00:00.000Z", to: "2026-06-02T01:00:00.000Z" },
        { day: "2026-06-02", from: "2026-06-02T01:00:00.000Z", to: "2026-06-03T00:00:00.000Z" },
      ]);
      expect(totals).toEqual([
        { day: "2026-05-31", focused: 600, pomodoroWork: 0, done: 1 },
        { day: "2026-06-01", focused: 600 + 600 + 600 + 1500 + 30.5, pomodoroWork: 1, done: 3 },
      ]);
    });

    it("changes status and elapsed time of one run and stamps it, deletes one run, adds a run at a past time", async () => {
      const { histories, raw } = seeded();
      await histories.correct("first", { status: "not_done", elapsedTime: 90.5 });
      await histories.remove("last");
      const added = await histories.insert({
        taskId: "t9",
        status: "done",
        elapsedTime: 1800,
        targetTime: 1800,
        titleSnapshot: "後から",
        ancestorTitlesSnapshot: ["仕事"],
        endedAt: "2026-06-01T12:00:00.000Z",
      });
      const rows = raw.prepare("SELECT * FROM task_histories ORDER BY created_at").all() as TaskHistory[];
      expect(rows.map((row) => [row.id, row.status, row.elapsed_time])).toEqual([
        ["before", "done", 600],
        ["first", "not_done", 90.5],
        [added?.id, "done", 1800],
        ["after", "done", 600],
      ]);
      expect(rows[1]?.updated_at).not.toBe("2026-06-01T00:00:00.000Z");
      expect(rows[0]?.updated_at).toBe("2026-05-31T23:59:59.999Z");
      expect(added).toMatchObject({ created_at: "2026-06-01T12:00:00.000Z", title_snapshot: "後から" });
    });
  });
});
