import { afterEach, beforeEach, describe, expect, it } from "vitest";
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
});
