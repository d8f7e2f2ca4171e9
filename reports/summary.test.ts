import { describe, expect, it } from "vitest";
import type { HistoryStatus, TaskHistory } from "../foundation/records";
import { runDay, summarize } from "./summary";
import { inZone, restoreZoneAfterEach } from "./testing/timeZone";

restoreZoneAfterEach();

let serial = 0;
function run(created_at: string, fields: Partial<TaskHistory> & { status?: HistoryStatus } = {}): TaskHistory {
  serial += 1;
  return {
    id: `run-${String(serial)}`,
    task_id: null,
    status: "done",
    target_time: 1500,
    elapsed_time: 600,
    title_snapshot: "書く",
    ancestor_titles_snapshot: "[]",
    created_at,
    updated_at: created_at,
    ...fields,
  };
}

const noTasks = { pathOf: () => undefined };

describe("the local day a run counts on", () => {
  it.each([
    // at midnight and just before it
    ["Asia/Tokyo", "2026-06-01T14:59:59.999Z", "2026-06-01"],
    ["Asia/Tokyo", "2026-06-01T15:00:00.000Z", "2026-06-02"],
    // behind UTC: late evening is already tomorrow in UTC
    ["America/New_York", "2026-06-02T03:30:00.000Z", "2026-06-01"],
    // the spring change: 23:30 on the short day
    ["America/New_York", "2026-03-09T03:30:00.000Z", "2026-03-08"],
    // the autumn change: the repeated hour after midnight stays on the long day
    ["America/New_York", "2026-11-01T05:30:00.000Z", "2026-11-01"],
    ["America/New_York", "2026-11-02T04:59:59.999Z", "2026-11-01"],
    // half an hour of change
    ["Australia/Lord_Howe", "2026-04-05T13:29:00.000Z", "2026-04-05"],
    ["Australia/Lord_Howe", "2026-04-05T13:30:00.000Z", "2026-04-06"],
  ])("in %s a run ending at %s counts on %s", (zone, createdAt, day) => {
    inZone(zone);
    expect(runDay({ created_at: createdAt })).toBe(day);
  });

  it("follows the zone the machine is in now: the same runs move when the zone changes", () => {
    const runs = [run("2026-06-01T23:30:00.000Z"), run("2026-06-02T01:00:00.000Z")];
    inZone("America/New_York");
    expect([...summarize(runs, noTasks).days.keys()]).toEqual(["2026-06-01"]);
    inZone("Asia/Tokyo");
    expect([...summarize(runs, noTasks).days.keys()]).toEqual(["2026-06-02"]);
  });
});

describe("totals", () => {
  it("counts focused time without breaks, pomodoro work periods and tasks done per day", () => {
    inZone("UTC");
    const { days, total } = summarize(
      [
        run("2026-06-01T09:00:00.000Z", { status: "done", elapsed_time: 1200.5 }),
        run("2026-06-01T10:00:00.000Z", { status: "not_done", elapsed_time: 300 }),
        run("2026-06-01T11:00:00.000Z", { status: "pomodoro_work", elapsed_time: 1500, title_snapshot: "ポモドーロ作業 #1" }),
        run("2026-06-01T11:05:00.000Z", { status: "pomodoro_break", elapsed_time: 300, title_snapshot: "休憩" }),
        run("2026-06-03T08:00:00.000Z", { status: "done", elapsed_time: 60 }),
      ],
      noTasks,
    );
    expect(days.get("2026-06-01")).toEqual({ focused: 3000.5, pomodoroWork: 1, done: 1 });
    expect(days.get("2026-06-02")).toBeUndefined();
    expect(days.get("2026-06-03")).toEqual({ focused: 60, pomodoroWork: 0, done: 1 });
    expect(total).toEqual({ focused: 3060.5, pomodoroWork: 1, done: 2 });
  });

  it("sums per task and per top-level branch: live tasks by their titles now, the rest by their snapshots", () => {
    const paths: Record<string, string[]> = { t1: ["仕事", "原稿", "第一章"], t2: ["仕事", "会議"] };
    const tasks = { pathOf: (id: string) => paths[id] };
    const { perTask, perBranch } = summarize(
      [
        // renamed since: the live titles win, both runs are one task
        run("2026-06-01T09:00:00.000Z", { task_id: "t1", title_snapshot: "旧題", elapsed_time: 100 }),
        run("2026-06-01T09:30:00.000Z", { task_id: "t1", title_snapshot: "第一章", elapsed_time: 50 }),
        run("2026-06-01T10:00:00.000Z", { task_id: "t2", elapsed_time: 30 }),
        // a deleted task: its stored ancestors name the branch
        run("2026-06-01T11:00:00.000Z", {
          task_id: "gone",
          title_snapshot: "消えた",
          ancestor_titles_snapshot: '["家","片付け"]',
          elapsed_time: 200,
        }),
        // typed titles: same title, one line; an empty one is untitled
        run("2026-06-01T12:00:00.000Z", { title_snapshot: "メール", elapsed_time: 10 }),
        run("2026-06-01T12:10:00.000Z", { title_snapshot: "メール", elapsed_time: 15 }),
        run("2026-06-01T12:20:00.000Z", { title_snapshot: "", elapsed_time: 5 }),
        run("2026-06-01T12:30:00.000Z", { status: "pomodoro_work", title_snapshot: "ポモドーロ作業 #1", elapsed_time: 40 }),
        run("2026-06-01T13:00:00.000Z", { status: "pomodoro_work", title_snapshot: "ポモドーロ作業 #2", elapsed_time: 40 }),
        run("2026-06-01T13:30:00.000Z", { status: "pomodoro_break", title_snapshot: "休憩", elapsed_time: 999 }),
        // a snapshot that is not a list of titles stands for no ancestors
        run("2026-06-01T14:00:00.000Z", { title_snapshot: "壊れた", ancestor_titles_snapshot: "{", elapsed_time: 1 }),
      ],
      tasks,
    );
    expect(perTask.map((share) => [share.path.join("/"), share.seconds])).toEqual([
      ["家/片付け/消えた", 200],
      ["仕事/原稿/第一章", 150],
      ["ポモドーロ作業", 80],
      ["仕事/会議", 30],
      ["メール", 25],
      ["無題", 5],
      ["壊れた", 1],
    ]);
    expect(perBranch.map((share) => [share.path.join("/"), share.seconds])).toEqual([
      ["家", 200],
      ["仕事", 180],
      ["ポモドーロ作業", 80],
      ["メール", 25],
      ["無題", 5],
      ["壊れた", 1],
    ]);
  });
});
