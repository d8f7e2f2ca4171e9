// @vitest-environment jsdom
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";

import type { TaskHistory } from "../foundation/records";
import { createStore } from "../foundation/store";
import type { HistoryState } from "./historyStore";
import { TodayHistory } from "./TodayHistory";

afterEach(cleanup);

function record(index: number, changes: Partial<TaskHistory> = {}): TaskHistory {
  return {
    id: `r${String(index)}`,
    task_id: null,
    status: "done",
    target_time: 60,
    elapsed_time: 60,
    title_snapshot: `run ${String(index)}`,
    ancestor_titles_snapshot: "[]",
    created_at: "2026-12-16T09:00:00.000Z",
    updated_at: "2026-12-16T09:00:00.000Z",
    ...changes,
  };
}

function view(state: HistoryState) {
  const store = createStore(state);
  render(<TodayHistory history={store} />);
  return store;
}

const squares = () => screen.queryAllByTestId("history-square");
const droppingIds = () =>
  squares()
    .filter((square) => square.querySelector(".history-drop-in"))
    .map((square) => square.querySelector('[role="tooltip"] > div')?.textContent);

describe("today's history view", () => {
  it("shows an empty box with its floor line and no text", () => {
    view({ taskHistories: [], initialCount: null });
    expect(squares()).toHaveLength(0);
    expect(screen.getByTestId("history-box").textContent).toBe("");
  });

  it.each([
    [15, "32px"],
    [16, "16px"],
    [67, "8px"],
  ])("draws %i runs as squares %s wide, the first at the floor's left end", (count, side) => {
    view({ taskHistories: Array.from({ length: count }, (_, i) => record(i)), initialCount: count });
    expect(squares()).toHaveLength(count);
    expect(squares().map((square) => square.style.width)).toEqual(Array<string>(count).fill(side));
    expect([squares()[0]?.style.left, squares()[0]?.style.bottom]).toEqual(["0px", "0px"]);
  });

  it.each([
    [
      record(0, { status: "not_done", elapsed_time: 59.5, title_snapshot: "資料" }),
      ["資料", "01:00 · 未完了"],
      "bg-not-done",
    ],
    [
      record(0, { status: "pomodoro_work", elapsed_time: 1500 }),
      ["run 0", "25:00 · ポモドーロ 作業"],
      "bg-pomodoro-work",
    ],
    [record(0, { status: "pomodoro_break", elapsed_time: 300 }), ["run 0", "05:00 · 休憩"], "bg-pomodoro-break"],
    [
      record(0, { status: "done", ancestor_titles_snapshot: '["仕事","報告"]' }),
      ["仕事 / 報告", "run 0", "01:00 · 完了"],
      "bg-done",
    ],
    [
      record(0, { status: "archived" as TaskHistory["status"], elapsed_time: 6000 }),
      ["run 0", "100:00 · "],
      "bg-gray-400",
    ],
  ])("gives a %j run its tooltip lines and colour", (history, lines, colour) => {
    view({ taskHistories: [history], initialCount: 1 });
    const tooltip = screen.getByRole("tooltip", { hidden: true });
    expect([...tooltip.children].map((line) => line.textContent)).toEqual(lines);
    expect(squares()[0]?.querySelector(`.${colour}`)).not.toBeNull();
  });

  it("drops in only the newest run added after the first load", () => {
    const store = view({ taskHistories: [], initialCount: null });
    act(() => {
      store.setState({ taskHistories: [record(0), record(1)], initialCount: 2 });
    });
    expect(droppingIds()).toEqual([]);
    act(() => {
      store.setState({ taskHistories: [record(0), record(1), record(2)] });
    });
    expect(droppingIds()).toEqual(["run 2"]);
    act(() => {
      store.setState({ taskHistories: [record(0), record(1), record(2), record(3)] });
    });
    expect(droppingIds()).toEqual(["run 3"]);
  });

  it("drops in the day's first run when the day began empty", () => {
    const store = view({ taskHistories: [], initialCount: 0 });
    act(() => {
      store.setState({ taskHistories: [record(0)] });
    });
    expect(droppingIds()).toEqual(["run 0"]);
  });
});
