// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";

import type { PreferenceStorage } from "../foundation/preferenceStorage";
import { createSettingsStore } from "./settingsStore";

function memory(entries: Record<string, string> = {}) {
  const items = new Map(Object.entries(entries));
  const storage: PreferenceStorage = {
    getItem: (key) => items.get(key) ?? null,
    setItem: (key, value) => void items.set(key, value),
    removeItem: (key) => void items.delete(key),
  };
  return { items, storage: () => storage };
}

const theme = () => document.documentElement.getAttribute("data-theme");

afterEach(() => {
  document.documentElement.removeAttribute("data-theme");
  vi.restoreAllMocks();
});

describe("SettingsStore", () => {
  it.each([
    [1.5, 1],
    [-0.2, 0],
    [0.7, 0.7],
    [0, 0],
    [1, 1],
  ])("stores the volume %d as %d", (given, stored) => {
    const { items, storage } = memory();
    const settings = createSettingsStore({ storage });
    settings.setNotificationVolume(given);
    expect(settings.getState().notificationVolume).toBe(stored);
    expect(JSON.parse(items.get("settings") ?? "{}")).toMatchObject({ state: { notificationVolume: stored } });
  });

  it.each([
    [1.5, 1],
    [-1, 0],
  ])("takes a stored volume of %d as %d, leaving the document as it is until a change", (stored, taken) => {
    const document = `{"state":{"notificationVolume":${String(stored)}},"version":0}`;
    const { items, storage } = memory({ settings: document });
    const settings = createSettingsStore({ storage });
    expect(settings.getState().notificationVolume).toBe(taken);
    expect(items.get("settings")).toBe(document);
    settings.setTaskTargetTime(600);
    expect(JSON.parse(items.get("settings") ?? "{}")).toMatchObject({ state: { notificationVolume: taken } });
  });

  it('applies the stored theme while it is created, and "system" when nothing is stored', () => {
    createSettingsStore({ storage: memory({ settings: '{"state":{"theme":"dark"},"version":0}' }).storage });
    expect(theme()).toBe("dark");
    const { items, storage } = memory();
    const settings = createSettingsStore({ storage });
    expect(theme()).toBe("system");
    expect(settings.getState()).toMatchObject({ notificationVolume: 0.5, taskTargetTime: 1800 });
    expect(items.size).toBe(0);
  });

  it("applies a new theme before it is stored, and writes every setting at once", () => {
    const { items, storage } = memory();
    const settings = createSettingsStore({ storage });
    const seen: (string | null)[] = [];
    settings.subscribe(() => seen.push(theme()));
    settings.setTheme("light");
    expect(seen).toEqual(["light"]);
    settings.setPomodoroBreakTime(600);
    expect(items.get("settings")).toBe(
      '{"state":{"theme":"light","notificationVolume":0.5,"taskTargetTime":1800,"pomodoroWorkTime":1500,"pomodoroBreakTime":600,"pomodoroLongBreakTime":3600,"pauseOnLock":true,"pauseOnIdle":false,"idleTime":300},"version":0}',
    );
  });
});
