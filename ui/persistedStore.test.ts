import { afterEach, describe, expect, it, vi } from "vitest";
import { createPersistedStore } from "./persistedStore";
import type { PreferenceStorage } from "./preferenceStorage";

function memoryStorage(entries: Record<string, string> = {}) {
  const items = new Map(Object.entries(entries));
  const setItem = vi.fn((key: string, value: string) => void items.set(key, value));
  const storage: PreferenceStorage = {
    getItem: (key) => items.get(key) ?? null,
    setItem,
    removeItem: (key) => void items.delete(key),
  };
  return { storage, items, setItem };
}

const defaults = { theme: "system", notificationVolume: 0.5, taskTargetTime: 1800 };

function settings(entries: Record<string, string> = {}) {
  const { storage, items, setItem } = memoryStorage(entries);
  const afterLoad = vi.fn();
  const store = createPersistedStore({ ...defaults }, { key: "settings", storage: () => storage, afterLoad });
  return { store, items, setItem, afterLoad };
}

afterEach(() => {
  vi.restoreAllMocks();
});

describe("a persisted store", () => {
  it("writes nothing at load and the whole document after each change", () => {
    const { store, setItem, items, afterLoad } = settings();
    expect(afterLoad).toHaveBeenCalledWith(defaults);
    expect(setItem).not.toHaveBeenCalled();

    store.setState({ notificationVolume: 0.25 });
    expect(items.get("settings")).toBe(
      '{"state":{"theme":"system","notificationVolume":0.25,"taskTargetTime":1800},"version":0}',
    );
    store.setState({ theme: "dark" });
    expect(setItem).toHaveBeenCalledTimes(2);
  });

  it("lays stored members over the defaults, keeping unknown ones and writing them back", () => {
    const { store, items, afterLoad } = settings({
      settings: '{"state":{"theme":"dark","legacy":{"a":1}},"version":0}',
    });
    expect(afterLoad).toHaveBeenCalledWith({ ...defaults, theme: "dark", legacy: { a: 1 } });
    store.setState({ taskTargetTime: 600 });
    expect(items.get("settings")).toBe(
      '{"state":{"theme":"dark","notificationVolume":0.5,"taskTargetTime":600,"legacy":{"a":1}},"version":0}',
    );
  });

  it.each([
    ["text that is not JSON", "{state:", true],
    ["a document of another version", '{"state":{"theme":"dark"},"version":1}', true],
    ["a document that is not an object", "[1,2]", false],
    ["a state that is not an object", '{"state":"dark","version":0}', false],
  ])("ignores %s, keeps it until the first change and then replaces it", (_, text, logged) => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const { store, items, afterLoad } = settings({ settings: text });
    expect(afterLoad).toHaveBeenCalledWith(defaults);
    expect(error).toHaveBeenCalledTimes(logged ? 1 : 0);
    expect(items.get("settings")).toBe(text);
    store.setState({ theme: "light" });
    expect(JSON.parse(items.get("settings") ?? "")).toEqual({ state: { ...defaults, theme: "light" }, version: 0 });
  });

  it("writes only its chosen fields and takes no other known field from the document", () => {
    const { storage, items } = memoryStorage({
      taskListVisibility: '{"state":{"hiddenTaskIds":["a"],"taskList":"garbage","other":1},"version":0}',
    });
    const store = createPersistedStore(
      { taskList: [] as string[], hiddenTaskIds: [] as string[], collapsedTaskIds: [] as string[] },
      { key: "taskListVisibility", storage: () => storage, fields: ["hiddenTaskIds", "collapsedTaskIds"] },
    );
    expect(store.getState()).toEqual({ taskList: [], hiddenTaskIds: ["a"], collapsedTaskIds: [], other: 1 });
    store.setState({ taskList: ["x"], collapsedTaskIds: ["b"] });
    expect(items.get("taskListVisibility")).toBe(
      '{"state":{"hiddenTaskIds":["a"],"collapsedTaskIds":["b"]},"version":0}',
    );
  });

  it("works in memory with a warning per change when the storage cannot be reached", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const store = createPersistedStore(
      { ...defaults },
      {
        key: "settings",
        storage: () => {
          throw new DOMException("The operation is insecure.", "SecurityError");
        },
      },
    );
    store.setState({ theme: "dark" });
    store.setState({ theme: "light" });
    expect(store.getState().theme).toBe("light");
    expect(warn).toHaveBeenCalledTimes(2);
    expect(String(warn.mock.calls[0]?.[0])).toContain('"settings"');
  });

  it("keeps working when a write is refused", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const { storage } = memoryStorage();
    storage.setItem = () => {
      throw new DOMException("quota", "QuotaExceededError");
    };
    const store = createPersistedStore({ ...defaults }, { key: "settings", storage: () => storage });
    store.setState({ theme: "dark" });
    expect(store.getState().theme).toBe("dark");
    expect(warn).toHaveBeenCalledOnce();
  });
});
