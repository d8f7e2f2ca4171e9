// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { createStores, type Stores } from "./createStores";
import { audioLikePlayer, fakeHost } from "./testing/fakeHost";

const settingsDocument = (state: Record<string, unknown>) => JSON.stringify({ state, version: 0 });

beforeEach(() => {
  vi.useFakeTimers({ now: new Date("2026-12-16T09:00:00Z") });
});
afterEach(() => {
  vi.useRealTimers();
  document.documentElement.removeAttribute("data-theme");
});

describe("the stores as the UI makes them", () => {
  it("reads the settings first and hands them to the alerts and the timers", () => {
    const host = fakeHost({
      preferences: {
        settings: settingsDocument({ theme: "dark", notificationVolume: 0.3, taskTargetTime: 600, pomodoroWorkTime: 900 }),
      },
    });
    const reads: string[] = [];
    const { preferences } = host;
    host.dependencies.preferences = () => ({
      ...preferences,
      getItem: (key) => {
        reads.push(key);
        return preferences.getItem(key);
      },
    });
    const stores = createStores(host.dependencies);
    expect(reads).toEqual(["settings", "taskListVisibility", "taskTimer", "pomodoro", "away"]);
    expect(document.documentElement.getAttribute("data-theme")).toBe("dark");
    expect(stores.taskTimerStore.getState().targetTime).toBe(600);
    expect(stores.pomodoroStore.getState().targetTime).toBe(900);
    stores.alerts.playNotificationSound();
    expect(host.player.plays).toEqual([0.3]);
  });

  // The chime's sound pipeline costs the web view memory, so it is readied only once an alert may
  // come; a run that was counting when the program closed counts on at once.
  it.each<[string, Record<string, string>, (stores: Stores) => void]>([
    ["the task timer starts", {}, (stores) => { stores.taskTimerStore.start({ title: "A" }); }],
    ["the pomodoro starts", {}, (stores) => { stores.pomodoroStore.start(); }],
    ["the settings open, with their test button", {}, (stores) => { stores.settingsDialogStore.open(); }],
    [
      "a pomodoro counts on from before the restart",
      { pomodoro: JSON.stringify({ state: { isTimerRunning: true, _startedAt: Date.parse("2026-12-16T08:59:50Z"), mode: "work" }, version: 0 }) },
      () => undefined,
    ],
  ])("readies the chime when %s, not before", (_, preferences, step) => {
    const host = fakeHost({ preferences });
    const stores = createStores(host.dependencies);
    const restored = stores.pomodoroStore.getState().isTimerRunning;
    expect(host.player.prepared).toBe(restored);
    step(stores);
    expect(host.player.prepared).toBe(true);
    expect(host.player.plays).toEqual([]);
  });

  it("marks the task of a run that ends done as done in the list and in its records", async () => {
    const host = fakeHost();
    const stores = createStores(host.dependencies);
    await stores.taskStore.fetchAll();
    stores.taskTimerStore.start({ id: "single", title: "単" });
    await vi.advanceTimersByTimeAsync(5000);
    stores.taskTimerStore.reset("done");
    await stores.taskStore.synced();
    expect(stores.taskStore.getState().taskList.find((task) => task.id === "single")?.done).toBe(true);
    expect(host.tasks.get("single")?.done_at).not.toBeNull();

    // The timer's done is a change like any other: it can be undone and redone.
    stores.taskStore.undo();
    await stores.taskStore.synced();
    expect(host.tasks.get("single")?.done_at).toBeNull();
    stores.taskStore.redo();
    await stores.taskStore.synced();
    expect(host.tasks.get("single")?.done_at).not.toBeNull();
  });

  // Every persisted store, the document it keeps, and one change made through it.
  it.each<[string, (stores: Stores) => void | Promise<void>]>([
    [
      "settings",
      (stores) => {
        stores.settingsStore.setTheme("light");
      },
    ],
    [
      "taskListVisibility",
      async (stores) => {
        await stores.taskStore.fetchAll();
        stores.taskStore.dispatch({ type: "toggleCollapse", payload: { taskId: "parent" } });
      },
    ],
    [
      "taskTimer",
      (stores) => {
        stores.taskTimerStore.setTaskName("資料");
      },
    ],
    [
      "pomodoro",
      (stores) => {
        stores.pomodoroStore.start();
      },
    ],
  ])("keeps a member of %s it does not know when it writes the document again", async (key, change) => {
    const host = fakeHost({ preferences: { [key]: settingsDocument({ fromLaterVersion: { kept: true } }) } });
    const stores = createStores(host.dependencies);
    await change(stores);
    const written = JSON.parse(host.preferences.items.get(key) ?? "{}") as { state?: Record<string, unknown> };
    expect(Object.keys(written.state ?? {}).length).toBeGreaterThan(1);
    expect(written.state?.fromLaterVersion).toEqual({ kept: true });
  });

  // A sound that cannot play: from a stored volume the audio element refuses, or from the player.
  it.each<[string, Record<string, unknown>, (player: ReturnType<typeof audioLikePlayer>) => void]>([
    ["a stored volume of 1.5", { notificationVolume: 1.5 }, () => undefined],
    ["a stored volume of -1", { notificationVolume: -1 }, () => undefined],
    [
      "a player that throws at play",
      {},
      (player) => {
        player.play = () => {
          throw new DOMException("no source", "NotSupportedError");
        };
      },
    ],
    [
      "a player whose play is rejected",
      {},
      (player) => {
        player.play = () => Promise.reject(new DOMException("not allowed", "NotAllowedError"));
      },
    ],
  ])("with %s the task timer's time-up still notifies, records the run and starts the next", async (_, stored, fail) => {
    const host = fakeHost({ preferences: { settings: settingsDocument({ taskTargetTime: 60, ...stored }) } });
    fail(host.player);
    const stores = createStores(host.dependencies);
    expect(stores.settingsStore.getState().notificationVolume).toBeGreaterThanOrEqual(0);
    expect(stores.settingsStore.getState().notificationVolume).toBeLessThanOrEqual(1);
    stores.taskTimerStore.start({ title: "A" });
    await vi.advanceTimersByTimeAsync(60_000);
    expect(host.notified).toEqual([["タスク時間切れ - 再開", "Aを再開しました"]]);
    expect(stores.taskTimerStore.getState()).toMatchObject({ isTimerRunning: true, doingTask: { title: "A" }, elapsedTime: 0 });
    expect(host.runs).toMatchObject([{ status: "not_done", title_snapshot: "A" }]);
  });
});
