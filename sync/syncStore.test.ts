import { describe, expect, it, vi } from "vitest";

import type { SyncConflict } from "./syncHost";
import { createSyncStore } from "./syncStore";
import { fakeSyncHost } from "./testing/fakeSyncHost";

const conflict = (id: string, taskId: string | null, runId: string | null = null): SyncConflict => ({
  id,
  taskId,
  runId,
  title: "買い物",
  field: "title",
  lostValue: "牛乳を買う",
  keptValue: "卵を買う",
  at: "2026-12-18T00:30:00.000Z",
});

function setUp(options: Parameters<typeof fakeSyncHost>[0] = {}) {
  const fake = fakeSyncHost(options);
  const onRowsChanged = vi.fn();
  const store = createSyncStore({ host: fake.host, onRowsChanged });
  return { fake, store, onRowsChanged };
}

describe("SyncStore", () => {
  it("reads the status once, then follows the host's reports and hands other devices' rows on", async () => {
    const { fake, store, onRowsChanged } = setUp({
      status: { connected: true, kind: "folder", location: "/mnt/共有" },
    });
    await store.init();
    await store.init();
    expect(store.getState().status).toMatchObject({ connected: true, kind: "folder", state: "idle" });

    fake.report({ state: "syncing" });
    expect(store.getState().status.state).toBe("syncing");
    fake.report({ state: "error", error: { reason: "unreachable", text: "connection refused" } });
    expect(store.getState().status.error?.reason).toBe("unreachable");

    fake.changed({ taskIds: ["a"], runIds: [] });
    expect(onRowsChanged).toHaveBeenCalledTimes(1);
    expect(onRowsChanged).toHaveBeenCalledWith({ taskIds: ["a"], runIds: [] });
  });

  it("connects with what the form gave, and keeps a refusal's reason without throwing", async () => {
    const { fake, store } = setUp();
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    fake.failNext("wrongPassphrase");
    const request = {
      kind: "webdav" as const,
      location: "https://dav.example/nubo",
      user: "mai",
      password: "p",
      passphrase: "秘密",
    };
    expect(await store.connect(request)).toBe(false);
    expect(store.getState()).toMatchObject({ busy: null, failure: { reason: "wrongPassphrase" } });
    expect(store.getState().status.connected).toBe(false);

    expect(await store.connect(request)).toBe(true);
    expect(fake.connects).toEqual([request, request]);
    expect(store.getState()).toMatchObject({ busy: null, failure: null, status: { connected: true, user: "mai" } });
  });

  it("asks about a place with no sync yet only when the request did not already say to start one", async () => {
    const { fake, store } = setUp();
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const request = { kind: "folder" as const, location: "/mnt/共有", passphrase: "秘密" };
    fake.failNext("noAccount");
    expect(await store.connect(request)).toBe(false);
    expect(store.getState()).toMatchObject({ failure: null, newSyncAsked: request });

    // A refusal of the new start itself is a failure like any other, not the question again.
    fake.failNext("noAccount");
    await store.answerNewSync(true);
    expect(store.getState()).toMatchObject({ failure: { reason: "noAccount" }, newSyncAsked: null });
    expect(fake.connects).toEqual([request, { ...request, create: true }]);
  });

  it("re-reads the conflicts on screen when a pass changes their count, and restores one as a change of its rows", async () => {
    const { fake, store, onRowsChanged } = setUp({
      status: { connected: true, conflicts: 1 },
      conflicts: [conflict("c1", "task-1")],
    });
    await store.init();
    await store.readConflicts();
    expect(store.getState().conflicts?.map((open) => open.id)).toEqual(["c1"]);

    fake.setConflicts([conflict("c2", null, "run-9"), conflict("c1", "task-1")]);
    fake.report({ conflicts: 2 });
    await vi.waitFor(() => {
      expect(store.getState().conflicts?.map((open) => open.id)).toEqual(["c2", "c1"]);
    });

    await store.restoreConflict("c2");
    expect(fake.restored).toEqual(["c2"]);
    expect(store.getState().conflicts?.map((open) => open.id)).toEqual(["c1"]);
    expect(store.getState().status.conflicts).toBe(1);
    expect(onRowsChanged).toHaveBeenLastCalledWith({ taskIds: [], runIds: ["run-9"] });
  });

  it("keeps the conflict and reports nothing changed when the restore fails", async () => {
    const { fake, store, onRowsChanged } = setUp({
      status: { connected: true, conflicts: 1 },
      conflicts: [conflict("c1", "task-1")],
    });
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    await store.init();
    await store.readConflicts();
    fake.failNext("notConnected");
    await store.restoreConflict("c1");
    expect(store.getState().conflicts?.map((open) => open.id)).toEqual(["c1"]);
    expect(store.getState().failure?.reason).toBe("notConnected");
    expect(onRowsChanged).not.toHaveBeenCalled();
  });

  it("forgets the place and its conflicts on disconnect", async () => {
    const { store } = setUp({
      status: { connected: true, kind: "folder", location: "/mnt/共有" },
      conflicts: [conflict("c1", "t")],
    });
    await store.init();
    await store.readConflicts();
    await store.disconnect();
    expect(store.getState()).toMatchObject({ conflicts: null, status: { connected: false, location: null } });
  });
});
