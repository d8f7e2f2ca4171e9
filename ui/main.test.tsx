// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// What happened while the UI started, in order.
const events = vi.hoisted(() => [] as string[]);
const theme = () => document.documentElement.getAttribute("data-theme") ?? "none";

// The real factories, each noting when it ran and which theme the root element had by then.
vi.mock("./settingsStore", async (original) => {
  const real = await original<typeof import("./settingsStore")>();
  return {
    ...real,
    createSettingsStore: (...args: Parameters<typeof real.createSettingsStore>) => {
      events.push(`SettingsStore (theme ${theme()})`);
      return real.createSettingsStore(...args);
    },
  };
});
vi.mock("../tasks/taskStore", async (original) => {
  const real = await original<typeof import("../tasks/taskStore")>();
  return {
    ...real,
    createTaskStore: (...args: Parameters<typeof real.createTaskStore>) => {
      events.push(`TaskStore (theme ${theme()})`);
      const store = real.createTaskStore(...args);
      return {
        ...store,
        fetchAll: () => {
          events.push("fetchAll");
          return store.fetchAll();
        },
      };
    },
  };
});
vi.mock("./settingsDialogStore", async (original) => {
  const real = await original<typeof import("./settingsDialogStore")>();
  return {
    ...real,
    createSettingsDialogStore: () => {
      events.push("SettingsDialogStore");
      return real.createSettingsDialogStore();
    },
  };
});
vi.mock("../timers/historyStore", async (original) => {
  const real = await original<typeof import("../timers/historyStore")>();
  return {
    ...real,
    createHistoryStore: (...args: Parameters<typeof real.createHistoryStore>) => {
      events.push(`HistoryStore (theme ${theme()})`);
      const store = real.createHistoryStore(...args);
      return {
        ...store,
        fetchToday: () => {
          events.push("fetchToday");
          return store.fetchToday();
        },
      };
    },
  };
});
vi.mock("../timers/taskTimerStore", async (original) => {
  const real = await original<typeof import("../timers/taskTimerStore")>();
  return {
    ...real,
    createTaskTimerStore: (...args: Parameters<typeof real.createTaskTimerStore>) => {
      events.push(`TaskTimerStore (theme ${theme()})`);
      return real.createTaskTimerStore(...args);
    },
  };
});
vi.mock("../timers/pomodoroStore", async (original) => {
  const real = await original<typeof import("../timers/pomodoroStore")>();
  return {
    ...real,
    createPomodoroStore: (...args: Parameters<typeof real.createPomodoroStore>) => {
      events.push(`PomodoroStore (theme ${theme()})`);
      return real.createPomodoroStore(...args);
    },
  };
});
vi.mock("../update/updaterStore", async (original) => {
  const real = await original<typeof import("../update/updaterStore")>();
  return {
    ...real,
    createUpdaterStore: (...args: Parameters<typeof real.createUpdaterStore>) => {
      events.push("UpdaterStore");
      const store = real.createUpdaterStore(...args);
      return {
        ...store,
        init: () => {
          events.push("init");
          return store.init();
        },
      };
    },
  };
});
// The database cannot be opened.
vi.mock("../storage/taskRepository", () => ({
  taskRepository: { getAll: () => Promise.reject(new Error("unable to open database file")) },
}));
vi.mock("../storage/taskHistoryRepository", () => ({
  taskHistoryRepository: { getToday: () => Promise.reject(new Error("unable to open database file")) },
}));
vi.mock("../timers/alerts", () => ({
  chimePlayer: () => ({ volume: 0, currentTime: 0, play: () => Promise.resolve() }),
  hostNotifications: () => ({}),
  createAlerts: () => {
    events.push("sound player");
    return {
      playNotificationSound: () => undefined,
      showAlert: () => undefined,
      ensureNotificationPermission: () => {
        events.push("ensureNotificationPermission");
        return Promise.resolve();
      },
    };
  },
}));
vi.mock("./App", () => ({
  App: () => {
    events.push(`App drawn (theme ${theme()}, taskListSettings ${localStorage.getItem("taskListSettings") ?? "gone"})`);
    return <main />;
  },
}));

beforeEach(() => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
  vi.useFakeTimers({ toFake: ["setTimeout", "requestAnimationFrame"] });
  document.body.innerHTML = '<div id="root"></div>';
  localStorage.setItem("settings", '{"state":{"theme":"dark"},"version":0}');
  localStorage.setItem("taskListSettings", '{"state":{},"version":0}');
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("UI start-up", () => {
  it("creates the stores in order with the theme applied, draws, and then starts every action once", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    await act(async () => {
      await import("./main");
    });
    expect(events).toEqual([
      "sound player",
      "HistoryStore (theme none)",
      "SettingsStore (theme none)",
      "TaskStore (theme dark)",
      "TaskTimerStore (theme dark)",
      "PomodoroStore (theme dark)",
      "SettingsDialogStore",
      "UpdaterStore",
      // StrictMode draws twice in development
      "App drawn (theme dark, taskListSettings gone)",
      "App drawn (theme dark, taskListSettings gone)",
    ]);
    // Nothing starts before the frame that shows the main view has been painted.
    await act(async () => {
      vi.advanceTimersToNextFrame();
      await Promise.resolve();
    });
    expect(events).not.toContain("fetchAll");
    await act(async () => {
      vi.runAllTimers();
      await vi.waitFor(() => {
        expect(error).toHaveBeenCalledTimes(3);
      });
    });
    vi.advanceTimersToNextFrame();
    vi.runAllTimers();
    // The failed reads of the tasks and of today's history, and the update check that found no
    // host, stopped nothing, and nothing ran twice.
    const drawn = events.lastIndexOf("App drawn (theme dark, taskListSettings gone)");
    expect(events.slice(drawn + 1)).toEqual(["fetchAll", "fetchToday", "init", "ensureNotificationPermission"]);
    expect(error.mock.calls.map((call) => String(call[0])).sort()).toEqual([
      'Start-up action "fetchAll" failed:',
      'Start-up action "fetchToday" failed:',
      "更新チェックに失敗しました",
    ]);
    expect(localStorage.getItem("settings")).toBe('{"state":{"theme":"dark"},"version":0}');
  });
});
