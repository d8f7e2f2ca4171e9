// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { PreferenceStorage } from "../../foundation/preferenceStorage";
import { createSyncStore } from "../../sync/syncStore";
import { fakeSyncHost } from "../../sync/testing/fakeSyncHost";
import { createSettingsDialogStore } from "../settingsDialogStore";
import { createSettingsStore } from "../settingsStore";
import type { Autostart } from "./AutostartSwitch";
import { SettingsButton } from "./SettingsButton";
import { SettingsDialog } from "./SettingsDialog";

// The autostart entry as a flag; a failing set leaves it as it was, as a folder that cannot be
// written does.
function fakeAutostart(options: { failing?: boolean } = {}) {
  const entry = { enabled: false };
  const autostart: Autostart = {
    isEnabled: () => Promise.resolve(entry.enabled),
    set: (enabled) => {
      if (options.failing) return Promise.reject(new Error("cannot write"));
      entry.enabled = enabled;
      return Promise.resolve();
    },
  };
  return { entry, autostart };
}

function setUp(autostart: Autostart = fakeAutostart().autostart) {
  const items = new Map<string, string>();
  const storage: PreferenceStorage = {
    getItem: (key) => items.get(key) ?? null,
    setItem: (key, value) => void items.set(key, value),
    removeItem: (key) => void items.delete(key),
  };
  const dialog = createSettingsDialogStore();
  const settings = createSettingsStore({ storage: () => storage });
  const playSound = vi.fn();
  const backups = {
    list: vi.fn(() =>
      Promise.resolve([
        { name: "nubo-2026-06-02.db", day: "2026-06-02", replaced: false, tasks: 12 },
        { name: "nubo-2026-06-01-093000-replaced.db", day: "2026-06-01", replaced: true, tasks: 3 },
        { name: "nubo-2026-05-01.db", day: "2026-05-01", replaced: false, tasks: null },
      ]),
    ),
    restore: vi.fn(() => Promise.resolve()),
    onRestored: vi.fn(),
  };
  const sync = createSyncStore({ host: fakeSyncHost().host, onRowsChanged: vi.fn() });
  render(
    <>
      <SettingsButton dialog={dialog} />
      <SettingsDialog dialog={dialog} settings={settings} playSound={playSound} autostart={autostart} backups={backups} sync={sync} />
    </>,
  );
  return { dialog, settings, playSound, items, backups };
}

const scrollIntoView = vi.fn();
beforeEach(() => {
  Element.prototype.scrollIntoView = scrollIntoView;
});
afterEach(() => {
  cleanup();
  scrollIntoView.mockClear();
  document.documentElement.removeAttribute("data-theme");
});

describe("SettingsDialogStore", () => {
  it("opens with or without a target, clears the target alone, and closes clearing both", () => {
    const dialog = createSettingsDialogStore();
    expect(dialog.getState()).toEqual({ isOpen: false, target: null });
    dialog.open("releaseNote");
    expect(dialog.getState()).toEqual({ isOpen: true, target: "releaseNote" });
    dialog.clearTarget();
    expect(dialog.getState()).toEqual({ isOpen: true, target: null });
    dialog.open("releaseNote");
    dialog.close();
    expect(dialog.getState()).toEqual({ isOpen: false, target: null });
    dialog.open();
    expect(dialog.getState()).toEqual({ isOpen: true, target: null });
  });
});

describe("the settings dialog", () => {
  it("opens from the button, stays open for clicks inside and keys, and closes on the dimmed area", () => {
    const { dialog } = setUp();
    expect(screen.queryByRole("dialog")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "設定" }));
    const panel = screen.getByRole("dialog");
    for (const target of [panel, screen.getByText("テーマ")]) {
      fireEvent.pointerDown(target);
      fireEvent.click(target);
    }
    for (const key of ["Escape", "Enter", " "]) fireEvent.keyDown(panel, { key });
    expect(dialog.getState().isOpen).toBe(true);
    // A press that began inside the panel and ended on the dimmed area is no click on it.
    const overlay = screen.getByTestId("settings-overlay");
    fireEvent.pointerDown(panel);
    fireEvent.click(overlay);
    expect(dialog.getState().isOpen).toBe(true);
    fireEvent.pointerDown(overlay);
    fireEvent.click(overlay);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("closes from its close button", () => {
    const { dialog } = setUp();
    act(() => {
      dialog.open();
    });
    fireEvent.click(screen.getByRole("button", { name: "閉じる" }));
    expect(dialog.getState().isOpen).toBe(false);
  });

  it("changes theme, volume and durations at once and plays the chime from テスト", () => {
    const { settings, playSound, items } = setUp();
    fireEvent.click(screen.getByRole("button", { name: "設定" }));
    fireEvent.click(screen.getByRole("button", { name: "ダーク" }));
    expect(document.documentElement.getAttribute("data-theme")).toBe("dark");
    expect(screen.getByRole("button", { name: "ダーク" }).getAttribute("aria-pressed")).toBe("true");
    fireEvent.change(screen.getByRole("slider", { name: "通知音量" }), { target: { value: "0.7" } });
    expect(screen.getByText("70%")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "テスト" }));
    expect(playSound).toHaveBeenCalledOnce();

    const stepper = (label: string) => screen.getByRole("group", { name: label });
    const press = (label: string, button: "減らす" | "増やす", times = 1) => {
      for (let i = 0; i < times; i++)
        fireEvent.click(stepper(label).querySelector(`[aria-label="${button}"]`) as Element);
    };
    // Each control near an end of its own range: the steppers stop at the ends of the table.
    act(() => {
      settings.setTaskTargetTime(300);
      settings.setPomodoroBreakTime(1500);
      settings.setPomodoroLongBreakTime(6900);
    });
    press("タスクタイマー", "減らす", 2);
    expect(stepper("タスクタイマー").textContent).toBe("1分");
    press("休憩時間", "増やす", 2);
    press("長時間休憩", "増やす", 2);
    press("作業時間", "増やす");
    expect(settings.getState()).toMatchObject({
      theme: "dark",
      notificationVolume: 0.7,
      taskTargetTime: 60,
      pomodoroWorkTime: 1800,
      pomodoroBreakTime: 1800,
      pomodoroLongBreakTime: 7200,
    });
    expect(JSON.parse(items.get("settings") ?? "{}")).toEqual({ state: settings.getState(), version: 0 });
  });

  it("scrolls to its target section once, and reopens at its top without one", () => {
    const { dialog } = setUp();
    act(() => {
      dialog.open("releaseNote");
    });
    expect(scrollIntoView).toHaveBeenCalledOnce();
    expect(scrollIntoView.mock.contexts[0]).toBe(document.querySelector('[data-section="releaseNote"]'));
    expect(scrollIntoView).toHaveBeenCalledWith({ behavior: "smooth", block: "start" });
    expect(dialog.getState().target).toBeNull();
    act(() => {
      dialog.close();
    });
    act(() => {
      dialog.open();
    });
    expect(scrollIntoView).toHaveBeenCalledOnce();
    // A target set while the dialog is already shown is followed too.
    act(() => {
      dialog.open("releaseNote");
    });
    expect(scrollIntoView).toHaveBeenCalledTimes(2);
    expect(dialog.getState().target).toBeNull();
  });

  it("lists the backups with their days and task counts and restores one only after asking", async () => {
    const { dialog, backups } = setUp();
    act(() => {
      dialog.open();
    });
    const list = await screen.findByTestId("backup-list");
    expect([...list.querySelectorAll("li")].map((item) => item.textContent)).toEqual([
      "2026年6月2日タスク 12件復元",
      "2026年6月1日（復元前）タスク 3件復元",
      "2026年5月1日読めません復元",
    ]);
    const restoreButtons = screen.getAllByRole("button", { name: "復元" });
    expect(restoreButtons[2]).toHaveProperty("disabled", true);
    fireEvent.click(restoreButtons[0] as HTMLElement);
    fireEvent.click(screen.getByRole("button", { name: "やめる" }));
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(backups.restore).not.toHaveBeenCalled();

    fireEvent.click(restoreButtons[1] as HTMLElement);
    fireEvent.click(screen.getByRole("button", { name: "復元する" }));
    expect(await screen.findByText("復元しました")).toHaveProperty("role", "status");
    expect(backups.restore).toHaveBeenCalledWith("nubo-2026-06-01-093000-replaced.db");
    expect(backups.onRestored).toHaveBeenCalledTimes(1);
    expect(backups.list).toHaveBeenCalledTimes(2);
  });
});

describe("the away and start-up sections", () => {
  it("pauses on a lock by default, and asks for the idle time only once pausing on idle is on", () => {
    const { dialog, settings, items } = setUp();
    act(() => {
      dialog.open();
    });
    const lock = screen.getByRole("switch", { name: "画面のロックで一時停止" });
    const idle = screen.getByRole("switch", { name: "操作がない時に一時停止" });
    expect([lock.getAttribute("aria-checked"), idle.getAttribute("aria-checked")]).toEqual(["true", "false"]);
    expect(screen.queryByRole("group", { name: "操作がない時間" })).toBeNull();

    fireEvent.click(lock);
    fireEvent.click(idle);
    const idleTime = screen.getByRole("group", { name: "操作がない時間" });
    expect(idleTime.textContent).toContain("5分");
    fireEvent.click(screen.getAllByRole("button", { name: "増やす" }).at(-1) as HTMLElement);
    expect(settings.getState()).toMatchObject({ pauseOnLock: false, pauseOnIdle: true, idleTime: 600 });
    expect(JSON.parse(items.get("settings") ?? "{}")).toMatchObject({
      state: { pauseOnLock: false, pauseOnIdle: true, idleTime: 600 },
    });
  });

  it.each([
    ["writes the entry", false, true],
    ["shows a change that failed as not made", true, false],
  ])("turning start at login on %s", async (_name, failing, after) => {
    const { entry, autostart } = fakeAutostart({ failing });
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { dialog } = setUp(autostart);
    act(() => {
      dialog.open();
    });
    const toggle = await screen.findByRole("switch", { name: "ログイン時に起動", checked: false });
    // Disabled until the entry has been read.
    await waitFor(() => {
      expect(toggle.hasAttribute("disabled")).toBe(false);
    });
    fireEvent.click(toggle);
    await screen.findByRole("switch", { name: "ログイン時に起動", checked: after });
    await act(() => Promise.resolve());
    expect(entry.enabled).toBe(after);
    expect(screen.getByRole("switch", { name: "ログイン時に起動" }).getAttribute("aria-checked")).toBe(String(after));
  });
});
