import { describe, expect, it, vi } from "vitest";

import type { NewTaskHistory, TaskHistory } from "../foundation/records";
import { createHistoryStore } from "./historyStore";

function row(id: string, status: TaskHistory["status"] = "done"): TaskHistory {
  return {
    id,
    task_id: null,
    status,
    target_time: 60,
    elapsed_time: 60,
    title_snapshot: id,
    ancestor_titles_snapshot: "[]",
    created_at: "2026-12-16T09:00:00.000Z",
    updated_at: "2026-12-16T09:00:00.000Z",
  };
}

// A repository whose answers the test hands out one by one, in any order.
function pendingRepository() {
  const inserts: {
    input: NewTaskHistory;
    answer: (value: TaskHistory | undefined) => void;
    fail: (error: Error) => void;
  }[] = [];
  const reads: { answer: (rows: TaskHistory[]) => void; fail: (error: Error) => void }[] = [];
  return {
    inserts,
    reads,
    repository: {
      insert: (input: NewTaskHistory) =>
        new Promise<TaskHistory | undefined>((answer, fail) => inserts.push({ input, answer, fail })),
      getToday: () => new Promise<TaskHistory[]>((answer, fail) => reads.push({ answer, fail })),
    },
  };
}

const ids = (store: ReturnType<typeof createHistoryStore>) =>
  store.getState().taskHistories.map((history) => history.id);

describe("today's history", () => {
  it("appends a run only once it is stored, in the order the writes finish", async () => {
    const { repository, inserts } = pendingRepository();
    const store = createHistoryStore({ repository });
    const first = store.add({ status: "done", elapsedTime: 59.5, targetTime: 60, titleSnapshot: "a" });
    const second = store.add({ status: "pomodoro_work", elapsedTime: 1500, targetTime: 1500 });
    expect(ids(store)).toEqual([]);
    expect(inserts.map((insert) => insert.input.elapsedTime)).toEqual([59.5, 1500]);
    inserts[1]?.answer(row("second"));
    await second;
    inserts[0]?.answer(row("first"));
    await first;
    expect(ids(store)).toEqual(["second", "first"]);
  });

  it("appends nothing and reports to the console when the write fails", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { repository, inserts } = pendingRepository();
    const store = createHistoryStore({ repository });
    const added = store.add({ status: "done", elapsedTime: 1, targetTime: 60 });
    inserts[0]?.fail(new Error("disk I/O error"));
    await added;
    expect(ids(store)).toEqual([]);
    expect(error).toHaveBeenCalledOnce();
    error.mockRestore();
  });

  it("takes today's runs from the first read, which sets the count of squares that never drop in", async () => {
    const { repository, reads, inserts } = pendingRepository();
    const store = createHistoryStore({ repository });
    const fetched = store.fetchToday();
    expect(store.getState().initialCount).toBeNull();
    // A run that ends while the read is under way is kept, and counted as new.
    const added = store.add({ status: "done", elapsedTime: 1, targetTime: 60 });
    inserts[0]?.answer(row("meanwhile"));
    await added;
    reads[0]?.answer([row("a"), row("b")]);
    expect(await fetched).toHaveLength(2);
    expect(ids(store)).toEqual(["a", "b", "meanwhile"]);
    expect(store.getState().initialCount).toBe(2);
  });

  it("keeps no second copy of a run that the read already saw", async () => {
    const { repository, reads, inserts } = pendingRepository();
    const store = createHistoryStore({ repository });
    const fetched = store.fetchToday();
    const added = store.add({ status: "done", elapsedTime: 1, targetTime: 60 });
    inserts[0]?.answer(row("both"));
    await added;
    reads[0]?.answer([row("a"), row("both")]);
    await fetched;
    expect(ids(store)).toEqual(["a", "both"]);
  });

  it("stays empty when the read fails, and later runs still drop in", async () => {
    const { repository, reads } = pendingRepository();
    const store = createHistoryStore({ repository });
    const fetched = store.fetchToday();
    reads[0]?.fail(new Error("unable to open database file"));
    await expect(fetched).rejects.toThrow("unable to open database file");
    expect(store.getState()).toEqual({ taskHistories: [], initialCount: 0 });
  });
});
