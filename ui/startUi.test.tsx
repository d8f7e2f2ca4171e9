// @vitest-environment jsdom
import { act, fireEvent, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { startUi } from "./startUi";
import { fakeHost } from "./testing/fakeHost";

// jsdom lays nothing out, so nothing ever resizes; the task list only needs to be able to listen.
globalThis.ResizeObserver = class {
  observe() {}
  unobserve() {}
  disconnect() {}
};

const theme = () => document.documentElement.getAttribute("data-theme") ?? "none";

beforeEach(() => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
  vi.useFakeTimers({ toFake: ["setTimeout", "requestAnimationFrame"] });
  document.body.innerHTML = '<div id="root"></div>';
});
afterEach(() => {
  document.documentElement.removeAttribute("data-theme");
  vi.useRealTimers();
  vi.restoreAllMocks();
});

// Starts the UI over a host whose database cannot be opened, noting each start-up read.
function startOverBrokenDatabase(preferences: Record<string, string>) {
  const host = fakeHost({ preferences });
  const started: string[] = [];
  const unopenable = (name: string) => () => {
    started.push(name);
    return Promise.reject(new Error("unable to open database file"));
  };
  const { dependencies } = host;
  dependencies.taskRecords = { ...dependencies.taskRecords, getAll: unopenable("fetchAll") };
  dependencies.historyRecords = { ...dependencies.historyRecords, getToday: unopenable("fetchToday") };
  dependencies.updaterHost = {
    ...dependencies.updaterHost,
    appVersion: () => {
      started.push("init");
      return Promise.resolve("0.4.0");
    },
    check: () => Promise.reject(new Error("no updater")),
  };
  dependencies.notifications = {
    ...dependencies.notifications,
    permission: () => {
      started.push("ensureNotificationPermission");
      return "granted";
    },
  };
  return { host, started };
}

describe("UI start-up", () => {
  it("applies the stored theme before the first frame, draws, and then starts every action once", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { host, started } = startOverBrokenDatabase({
      settings: '{"state":{"theme":"dark"},"version":0}',
      taskListSettings: '{"state":{},"version":0}',
    });
    // The order in which the page changed: the theme on the root element, or something drawn.
    const changes: string[] = [];
    const observer = new MutationObserver((records) => {
      for (const record of records) changes.push(record.type === "attributes" ? "theme" : "drawn");
    });
    observer.observe(document.documentElement, { attributeFilter: ["data-theme"], childList: true, subtree: true });
    await act(async () => {
      startUi(document.getElementById("root") as HTMLElement, host.dependencies);
      await Promise.resolve();
    });
    await Promise.resolve();
    observer.disconnect();
    expect(changes[0]).toBe("theme");
    expect(changes.slice(1)).toContain("drawn");
    expect(changes.slice(1)).not.toContain("theme");
    expect(theme()).toBe("dark");
    expect(document.querySelector("main")).not.toBeNull();
    expect(host.preferences.items.has("taskListSettings")).toBe(false);

    // Nothing starts before the frame that shows the main view has been painted.
    await act(async () => {
      vi.advanceTimersToNextFrame();
      await Promise.resolve();
    });
    expect(started).toEqual([]);
    await act(async () => {
      vi.runAllTimers();
      await vi.waitFor(() => {
        expect(error).toHaveBeenCalledTimes(3);
      });
    });
    vi.advanceTimersToNextFrame();
    vi.runAllTimers();
    // The failed reads of the tasks and of today's history, and the update check that found no
    // updater, stopped nothing, and nothing ran twice.
    expect(started).toEqual(["fetchAll", "fetchToday", "init", "ensureNotificationPermission"]);
    expect(error.mock.calls.map((call) => String(call[0])).sort()).toEqual([
      'Start-up action "fetchAll" failed:',
      'Start-up action "fetchToday" failed:',
      "更新チェックに失敗しました",
    ]);
    expect(host.preferences.items.get("settings")).toBe('{"state":{"theme":"dark"},"version":0}');
  });

  it("opens the settings at the release notes from the card of an update just installed", async () => {
    const host = fakeHost({ preferences: { "nubo:lastVersion": "0.3.0" } });
    Element.prototype.scrollIntoView = vi.fn();
    const { updaterStore } = await act(async () => {
      const stores = startUi(document.getElementById("root") as HTMLElement, host.dependencies);
      await Promise.resolve();
      return stores;
    });
    await act(async () => {
      vi.advanceTimersToNextFrame();
      vi.runAllTimers();
      await vi.waitFor(() => {
        expect(updaterStore.getState().updatedToVersion).toBe("0.4.0");
      });
      // The notice draws once per frame.
      vi.advanceTimersToNextFrame();
    });
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "更新内容を見る" }));
      vi.advanceTimersToNextFrame();
      await Promise.resolve();
    });
    expect(screen.getByTestId("settings-overlay").textContent).toContain("更新内容");
    expect(screen.queryByRole("button", { name: "更新内容を見る" })).toBeNull();
  });
});
