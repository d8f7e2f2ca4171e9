// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { unansweredSeconds } from "../../timers/away/awayStore";
import { createStores } from "../createStores";
import { fakeHost } from "../testing/fakeHost";
import { connectDesktop } from "./connectDesktop";

beforeEach(() => {
  vi.useFakeTimers({ now: new Date("2026-12-16T09:00:00Z") });
});
afterEach(() => {
  vi.useRealTimers();
});

function connected() {
  const host = fakeHost();
  const stores = createStores(host.dependencies);
  connectDesktop(stores, host.desktop.host);
  return { ...stores, desktop: host.desktop };
}

describe("the status icon", () => {
  it("hears of the time left once a second while a timer counts, and of nothing while none does", () => {
    const { taskTimerStore, pomodoroStore, desktop } = connected();
    expect(desktop.views.map((view) => view.label)).toEqual([""]);
    taskTimerStore.start({ title: "A" });
    vi.advanceTimersByTime(10_000);
    expect(desktop.views.map((view) => view.label)).toEqual([
      "",
      "30:00",
      ...Array.from({ length: 10 }, (_, second) => `29:${String(59 - second).padStart(2, "0")}`),
    ]);
    taskTimerStore.pause();
    pomodoroStore.start();
    vi.advanceTimersByTime(2_000);
    expect(desktop.views.slice(-3).map((view) => view.label)).toEqual(["25:00", "24:59", "24:58"]);
    pomodoroStore.pause();
    const shown = desktop.views.length;
    vi.advanceTimersByTime(60_000);
    expect(desktop.views).toHaveLength(shown);
    expect(desktop.views.at(-1)?.label).toBe("");
  });

  it("starts and pauses the timers from its menu, and offers the task run only when there is one", () => {
    const { taskTimerStore, pomodoroStore, desktop } = connected();
    const item = (id: string) => desktop.views.at(-1)?.items.find((entry) => entry.id === id);
    expect(item("taskRun")).toEqual({ id: "taskRun", text: "タスクを開始", enabled: false });
    taskTimerStore.start({ title: "A" });
    expect(item("taskRun")).toEqual({ id: "taskRun", text: "タスクを一時停止", enabled: true });
    desktop.choose("taskRun");
    expect(taskTimerStore.getState().isTimerRunning).toBe(false);
    expect(item("taskRun")?.text).toBe("タスクを再開");
    desktop.choose("taskRun");
    expect(taskTimerStore.getState().isTimerRunning).toBe(true);

    desktop.choose("pomodoro");
    expect(pomodoroStore.getState().isTimerRunning).toBe(true);
    expect(item("pomodoro")?.text).toBe("ポモドーロを停止");
    desktop.choose("pomodoro");
    expect(pomodoroStore.getState().isTimerRunning).toBe(false);
    expect(item("pomodoro")?.text).toBe("ポモドーロを開始");
  });
});

describe("absence", () => {
  it("watches what the settings ask for and hands the host's reports to the timers", async () => {
    const { settingsStore, taskTimerStore, awayStore, desktop } = connected();
    expect(desktop.watches).toEqual([{ lock: true, idleSeconds: null }]);
    settingsStore.setPauseOnIdle(true);
    settingsStore.setNotificationVolume(0.2);
    expect(desktop.watches).toEqual([
      { lock: true, idleSeconds: null },
      { lock: true, idleSeconds: 300 },
    ]);
    await Promise.resolve();

    taskTimerStore.start({ title: "A" });
    vi.advanceTimersByTime(60_000);
    desktop.away(Date.now() - 20_000);
    expect(taskTimerStore.getState()).toMatchObject({ isTimerRunning: false, elapsedTime: 40 });
    vi.advanceTimersByTime(100_000);
    desktop.back(Date.now());
    expect(taskTimerStore.getState().isTimerRunning).toBe(true);
    expect(unansweredSeconds(awayStore.getState())).toBe(120);
  });

  it.each([
    ["takes the answer when no report came before it", [] as const, { away: true, since: 1000 }, 1000],
    ["keeps a report that came before the answer", ["away"] as const, { away: false, since: null }, 5000],
    ["keeps a return reported before the answer", ["away", "back"] as const, { away: true, since: 1000 }, null],
  ])("%s", async (_name, reports, answer, awaySince) => {
    const host = fakeHost();
    let resolveWatch: (value: { away: boolean; since: number | null }) => void = () => undefined;
    host.desktop.host.watchPresence = () =>
      new Promise((resolve) => {
        resolveWatch = resolve;
      });
    const stores = createStores(host.dependencies);
    connectDesktop(stores, host.desktop.host, () => 9000);
    for (const report of reports) {
      if (report === "away") host.desktop.away(5000);
      else host.desktop.back(6000);
    }
    resolveWatch(answer);
    await Promise.resolve();
    await Promise.resolve();
    expect(stores.awayStore.getState().awaySince).toBe(awaySince);
  });
});
