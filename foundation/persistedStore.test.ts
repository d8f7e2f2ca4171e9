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

  // A timer-like store: a nullable reference, a nullable instant and plain values.
  const timer = { doingTask: null as { title: string } | null, _startedAt: null as number | null, running: false, ids: [] as string[] };

  it.each([
    ["a text where a number belongs", { notificationVolume: "0.5" }, "notificationVolume", "string where number belongs"],
    ["null where a number belongs", { taskTargetTime: null }, "taskTargetTime", "null where number belongs"],
    ["a reference that is a text", { doingTask: "write report" }, "doingTask", "string where object belongs"],
    ["a reference that is a list", { doingTask: ["write report"] }, "doingTask", "array where object belongs"],
    ["an instant that is an object", { _startedAt: { at: 5 } }, "_startedAt", "object where number belongs"],
    ["a flag that is a number", { running: 1 }, "running", "number where boolean belongs"],
    ["ids that are an object", { ids: { a: 1 } }, "ids", "object where array belongs"],
  ])("drops %s with a console error and keeps the rest", (_, state, field, message) => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const initial = { ...defaults, ...timer };
    const stored = { theme: "dark", ...state };
    const { storage, items } = memoryStorage({ prefs: JSON.stringify({ state: stored, version: 0 }) });
    const store = createPersistedStore(
      { ...initial },
      { key: "prefs", storage: () => storage, nullableKinds: { doingTask: "object", _startedAt: "number" } },
    );
    expect(store.getState()).toEqual({ ...initial, theme: "dark" });
    expect(error).toHaveBeenCalledOnce();
    expect(String(error.mock.calls[0]?.[0])).toBe(`Stored "${field}" under "prefs" is ${message} and is ignored`);
    store.setState({ running: true });
    expect(JSON.parse(items.get("prefs") ?? "")).toEqual({ state: { ...initial, theme: "dark", running: true }, version: 0 });
  });

  it("takes values of the declared kind, and null, for fields that start as null; any value when undeclared", () => {
    const { storage } = memoryStorage({
      prefs: JSON.stringify({ state: { doingTask: { title: "a", id: "x" }, _startedAt: 1700000000000, other: "t" }, version: 0 }),
    });
    const store = createPersistedStore(
      { doingTask: null as object | null, _startedAt: null as number | null, other: null },
      { key: "prefs", storage: () => storage, nullableKinds: { doingTask: "object", _startedAt: "number" } },
    );
    expect(store.getState()).toEqual({ doingTask: { title: "a", id: "x" }, _startedAt: 1700000000000, other: "t" });
  });

  it("writes again only when a persisted member changed, but always at the first update", () => {
    const { storage, setItem } = memoryStorage({ settings: "{broken" });
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const ids = ["a"];
    const store = createPersistedStore(
      { list: [] as number[], ids },
      { key: "settings", storage: () => storage, fields: ["ids"] },
    );
    store.setState({ list: [1] });
    expect(setItem).toHaveBeenCalledOnce();
    store.setState({ list: [1, 2] });
    store.setState({ ids });
    expect(setItem).toHaveBeenCalledOnce();
    store.setState({ ids: ["a"] });
    expect(setItem).toHaveBeenCalledTimes(2);
  });

  it("writes only its chosen known fields, and the members it does not know, and takes no other known field from the document", () => {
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
      '{"state":{"hiddenTaskIds":["a"],"collapsedTaskIds":["b"],"other":1},"version":0}',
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
