import { describe, expect, it } from "vitest";
import type { TaskHistory } from "../../foundation/records";
import { inZone, restoreZoneAfterEach } from "../testing/timeZone";
import { csvText } from "./csv";
import { runsCsv } from "./runsCsv";

restoreZoneAfterEach();

describe("CSV text", () => {
  it.each([
    ["plain", "plain"],
    ["a,b", '"a,b"'],
    ['say "hi"', '"say ""hi"""'],
    ["two\nlines", '"two\nlines"'],
    ["cr\rlf\r\n", '"cr\rlf\r\n"'],
    ["🍅 ポモドーロ", "🍅 ポモドーロ"],
    ["日本語、句読点。", "日本語、句読点。"],
    ["", ""],
  ])("writes %j as %j", (value, written) => {
    expect(csvText([[value, "x"]])).toBe(`\uFEFF${written},x\r\n`);
  });

  it("starts with a byte-order mark and ends every record with CR LF", () => {
    const bytes = Buffer.from(csvText([["a"], ["b"]]), "utf8");
    expect([...bytes.subarray(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
    expect(bytes.subarray(3).toString("utf8")).toBe("a\r\nb\r\n");
  });
});

describe("the runs as CSV", () => {
  const run = (fields: Partial<TaskHistory>): TaskHistory => ({
    id: "r",
    task_id: null,
    status: "done",
    target_time: 1500,
    elapsed_time: 1500,
    title_snapshot: "書く",
    ancestor_titles_snapshot: "[]",
    created_at: "2026-06-01T01:00:00.000Z",
    updated_at: "2026-06-01T01:00:00.000Z",
    ...fields,
  });

  it("writes local dates and times, the result, the seconds, the title and the ancestors as a path", () => {
    inZone("Asia/Tokyo");
    const paths: Record<string, string[]> = { live: ["仕事", "原稿, 第二稿", "第一章"] };
    const text = runsCsv(
      [
        run({ task_id: "live", elapsed_time: 90.5, status: "not_done" }),
        // started before local midnight, ended after it
        run({ created_at: "2026-06-01T15:10:00.000Z", elapsed_time: 1200, title_snapshot: '引用 "A"', ancestor_titles_snapshot: '["家"]' }),
        run({ status: "pomodoro_break", title_snapshot: "休憩", elapsed_time: 300, target_time: 300 }),
      ],
      { pathOf: (id) => paths[id] },
    );
    expect(text.slice(1).split("\r\n")).toEqual([
      "日付,開始,終了,結果,経過（秒）,目標（秒）,タスク,階層",
      '2026-06-01,09:58:29,10:00:00,未完了,90.5,1500,第一章,"仕事 / 原稿, 第二稿"',
      '2026-06-02,2026-06-01 23:50:00,00:10:00,完了,1200,1500,"引用 ""A""",家',
      "2026-06-01,09:55:00,10:00:00,休憩,300,300,休憩,",
      "",
    ]);
  });
});
