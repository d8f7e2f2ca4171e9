import { afterEach, describe, expect, it, vi } from "vitest";

import type { PreferenceStorage } from "../foundation/preferenceStorage";
import type { CloseRequest, DownloadEvent, UpdateHandle, UpdaterHost } from "./updaterHost";
import { type UpdaterState, createUpdaterStore } from "./updaterStore";

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: Error) => void;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

// An update whose download and installation the test drives by hand. A successful
// installation ends the program, so its promise never settles.
function fakeUpdate(version: string) {
  const download = deferred<undefined>();
  const install = deferred<undefined>();
  let emit: (event: DownloadEvent) => void = () => undefined;
  const handle: UpdateHandle = {
    version,
    currentVersion: "0.4.0",
    date: null,
    body: null,
    rawJson: { version },
    download: vi.fn((onEvent: (event: DownloadEvent) => void) => {
      emit = onEvent;
      return download.promise;
    }),
    install: vi.fn(() => install.promise),
  };
  return {
    handle,
    emit: (event: DownloadEvent) => {
      emit(event);
    },
    finishDownload: () => {
      download.resolve(undefined);
    },
    failDownload: (message: string) => {
      download.reject(new Error(message));
    },
    // `reason` is the cause the host names, as the bridge hands it on.
    failInstall: (message: string, reason?: string) => {
      install.reject(Object.assign(new Error(message), { code: "failed", reason }));
    },
  };
}

type FakeUpdate = ReturnType<typeof fakeUpdate>;

// The host: each check answers the next entry of `checks`: an update, nothing, or an error text.
function fakeHost(options: { checks: (FakeUpdate | null | string)[]; stored?: string | null; hookFails?: boolean }) {
  const items = new Map<string, string>();
  if (options.stored != null) items.set("nubo:lastVersion", options.stored);
  const storage: PreferenceStorage = {
    getItem: (key) => items.get(key) ?? null,
    setItem: (key, value) => void items.set(key, value),
    removeItem: (key) => void items.delete(key),
  };
  let closeHandler: ((event: CloseRequest) => Promise<void>) | null = null;
  const checks = [...options.checks];
  const host = {
    appVersion: vi.fn(() => Promise.resolve("0.4.0")),
    onCloseRequested: vi.fn((handler: (event: CloseRequest) => Promise<void>) => {
      if (options.hookFails) return Promise.reject(new Error("no window"));
      closeHandler = handler;
      return Promise.resolve(() => undefined);
    }),
    destroyWindow: vi.fn(() => Promise.resolve()),
    check: vi.fn(() => {
      const next = checks.shift();
      if (typeof next === "string") return Promise.reject(new Error(next));
      return Promise.resolve(next ? next.handle : null);
    }),
  } satisfies UpdaterHost;
  const store = createUpdaterStore({ host, storage: () => storage });
  return {
    host,
    items,
    store,
    // A close request as the window delivers it; answers whether the default close was cancelled.
    async requestClose() {
      let prevented = false;
      const event = {
        preventDefault: () => {
          prevented = true;
        },
        get defaultPrevented() {
          return prevented;
        },
      };
      if (!closeHandler) throw new Error("no close hook registered");
      void closeHandler(event);
      await settle();
      return prevented;
    },
  };
}

const consoleErrors = () => {
  const spy = vi.spyOn(console, "error").mockImplementation(() => undefined);
  return () => spy.mock.calls.map(([text, error]) => `${String(text)}: ${error instanceof Error ? error.message : String(error)}`);
};

afterEach(() => {
  vi.restoreAllMocks();
});

const MB = 1024 * 1024;

describe("the update flow", () => {
  // Each case starts the store, runs its steps, and ends in a state, console lines and host calls.
  it.each<{
    name: string;
    checks: (FakeUpdate | null | string)[];
    steps?: (world: ReturnType<typeof fakeHost>, update: FakeUpdate) => void | Promise<void>;
    state: Partial<UpdaterState>;
    console?: string[];
    installs?: number;
    destroyed?: number;
  }>([
    {
      name: "a check that finds nothing leaves everything as it was",
      checks: [null],
      state: { status: "idle", newVersion: null, error: null },
    },
    {
      name: "a failed check only writes to the console",
      checks: ["Could not fetch a valid release JSON from the remote"],
      state: { status: "idle", newVersion: null, error: null },
      console: ["更新チェックに失敗しました: Could not fetch a valid release JSON from the remote"],
    },
    {
      name: "a found update downloads, counting every piece against the announced size",
      checks: ["update"],
      steps: (_, update) => {
        update.emit({ event: "Started", data: { contentLength: 5 * MB } });
        update.emit({ event: "Progress", data: { chunkLength: MB } });
        update.emit({ event: "Progress", data: { chunkLength: 2 * MB } });
      },
      state: { status: "downloading", newVersion: "0.5.0", contentLength: 5 * MB, downloadedLength: 3 * MB, dismissed: false },
    },
    {
      name: "a server without a size leaves the total at 0",
      checks: ["update"],
      steps: (_, update) => {
        update.emit({ event: "Started", data: { contentLength: null } });
        update.emit({ event: "Progress", data: { chunkLength: 1000 } });
      },
      state: { status: "downloading", contentLength: 0, downloadedLength: 1000 },
    },
    {
      name: "pieces past the announced size are still counted",
      checks: ["update"],
      steps: (_, update) => {
        update.emit({ event: "Started", data: { contentLength: 100 } });
        update.emit({ event: "Progress", data: { chunkLength: 80 } });
        update.emit({ event: "Progress", data: { chunkLength: 80 } });
        update.emit({ event: "Finished" });
      },
      state: { contentLength: 100, downloadedLength: 160 },
    },
    {
      name: "a completed download is ready and installs only when asked",
      checks: ["update"],
      steps: async (_, update) => {
        update.finishDownload();
        await settle();
      },
      state: { status: "ready" },
      installs: 0,
    },
    {
      name: "an early press waits for the download, then installs",
      checks: ["update"],
      steps: async (world, update) => {
        await world.store.requestInstall();
        expect(world.store.getState()).toMatchObject({ installOnReady: true, status: "downloading" });
        expect(update.handle.install).not.toHaveBeenCalled();
        update.finishDownload();
        await settle();
      },
      state: { status: "installing", installOnReady: true },
      installs: 1,
    },
    {
      name: "an automatic installation that fails is reported twice",
      checks: ["update"],
      steps: async (world, update) => {
        await world.store.requestInstall();
        update.finishDownload();
        await settle();
        update.failInstall("invalid updater binary format");
        await settle();
      },
      state: { status: "error", error: "invalid updater binary format", newVersion: "0.5.0" },
      console: [
        "更新のインストールに失敗しました: invalid updater binary format",
        "更新のダウンロードに失敗しました: invalid updater binary format",
      ],
    },
    {
      name: "a failed download is an error that keeps the version",
      checks: ["update"],
      steps: async (_, update) => {
        update.failDownload("The signature verification failed");
        await settle();
      },
      state: { status: "error", error: "The signature verification failed", newVersion: "0.5.0" },
      console: ["更新のダウンロードに失敗しました: The signature verification failed"],
    },
    {
      name: "closing the card hides it and the download goes on; a close once ready installs",
      checks: ["update"],
      steps: async (world, update) => {
        world.store.dismiss();
        update.emit({ event: "Started", data: { contentLength: 10 } });
        update.finishDownload();
        await settle();
        expect(world.store.getState()).toMatchObject({ status: "ready", dismissed: true });
        expect(await world.requestClose()).toBe(true);
      },
      state: { status: "installing", dismissed: true },
      installs: 1,
      destroyed: 0,
    },
    {
      name: "a close while ready whose installation fails still closes the window",
      checks: ["update"],
      steps: async (world, update) => {
        update.finishDownload();
        await settle();
        await world.requestClose();
        update.failInstall("binary for the current target not found in the archive");
        await settle();
      },
      state: { status: "error", error: "binary for the current target not found in the archive" },
      console: [
        "更新のインストールに失敗しました: binary for the current target not found in the archive",
        "終了時の更新に失敗しました: binary for the current target not found in the archive",
      ],
      installs: 1,
      destroyed: 1,
    },
    {
      name: "an installation refused for a cause the host names keeps that cause until the retry",
      checks: ["update", null],
      steps: async (world, update) => {
        update.finishDownload();
        await settle();
        const pressed = world.store.requestInstall().catch(() => undefined);
        update.failInstall("the installation was not authorised", "notAuthorised");
        await pressed;
        expect(world.store.getState()).toMatchObject({ status: "error", installFailure: "notAuthorised" });
        await world.store.retry();
      },
      state: { status: "idle", installFailure: null },
      console: ["更新のインストールに失敗しました: the installation was not authorised"],
      installs: 1,
    },
    {
      name: "a close while downloading is a plain close, even after an early press",
      checks: ["update"],
      steps: async (world) => {
        await world.store.requestInstall();
        expect(await world.requestClose()).toBe(false);
      },
      state: { status: "downloading" },
      installs: 0,
      destroyed: 0,
    },
    {
      name: "a close after a failure is a plain close",
      checks: ["update"],
      steps: async (world, update) => {
        update.failDownload("boom");
        await settle();
        expect(await world.requestClose()).toBe(false);
      },
      state: { status: "error" },
      console: ["更新のダウンロードに失敗しました: boom"],
      installs: 0,
      destroyed: 0,
    },
  ])("$name", async ({ checks, steps, state, console: lines = [], installs, destroyed }) => {
    const logged = consoleErrors();
    const update = fakeUpdate("0.5.0");
    const world = fakeHost({ checks: checks.map((check) => (check === "update" ? update : check)) });
    void world.store.init();
    await settle();
    await steps?.(world, update);
    expect(world.store.getState()).toMatchObject(state);
    expect(logged()).toEqual(lines);
    if (installs !== undefined) expect(update.handle.install).toHaveBeenCalledTimes(installs);
    if (destroyed !== undefined) expect(world.host.destroyWindow).toHaveBeenCalledTimes(destroyed);
  });

  it("starts over after a failed installation: a new check and the whole download", async () => {
    const logged = consoleErrors();
    const first = fakeUpdate("0.5.0");
    const second = fakeUpdate("0.5.1");
    const world = fakeHost({ checks: [first, second] });
    await Promise.race([world.store.init(), settle()]);
    first.emit({ event: "Started", data: { contentLength: 10 } });
    first.emit({ event: "Progress", data: { chunkLength: 10 } });
    first.finishDownload();
    await settle();
    const pressed = world.store.requestInstall();
    expect(world.store.getState().status).toBe("installing");
    first.failInstall("Permission denied");
    await expect(pressed).rejects.toThrow("Permission denied");
    world.store.dismiss();
    expect(world.store.getState()).toMatchObject({ status: "error", error: "Permission denied", dismissed: true });

    void world.store.retry();
    await settle();
    expect(world.host.check).toHaveBeenCalledTimes(2);
    expect(world.store.getState()).toMatchObject({
      status: "downloading",
      newVersion: "0.5.1",
      dismissed: false,
      error: null,
      installOnReady: false,
      downloadedLength: 0,
      contentLength: 0,
    });
    second.finishDownload();
    await settle();
    expect(world.store.getState().status).toBe("ready");
    // What is installed now is the update the new check found.
    void world.store.requestInstall();
    expect(second.handle.install).toHaveBeenCalledOnce();
    expect(first.handle.install).toHaveBeenCalledOnce();
    expect(logged()).toEqual(["更新のインストールに失敗しました: Permission denied"]);
  });

  it("a retry whose check finds nothing stays idle and keeps the card closed", async () => {
    consoleErrors();
    const update = fakeUpdate("0.5.0");
    const world = fakeHost({ checks: [update, null] });
    void world.store.init();
    await settle();
    update.failDownload("timeout");
    await settle();
    world.store.dismiss();
    await world.store.retry();
    expect(world.store.getState()).toMatchObject({ status: "idle", error: null, dismissed: true, newVersion: "0.5.0" });
  });

  it("presses in other states do nothing, and one press and one close cannot both install", async () => {
    const update = fakeUpdate("0.5.0");
    const world = fakeHost({ checks: [update] });
    await world.store.requestInstall();
    expect(world.store.getState()).toMatchObject({ status: "idle", installOnReady: false });
    void world.store.init();
    await settle();
    update.finishDownload();
    await settle();
    void world.store.requestInstall();
    expect(await world.requestClose()).toBe(false);
    void world.store.requestInstall();
    expect(update.handle.install).toHaveBeenCalledTimes(1);
  });

  it("runs only once, and checks even when the close hook cannot be registered", async () => {
    const world = fakeHost({ checks: [null, null], hookFails: true });
    await Promise.all([world.store.init(), world.store.init()]);
    await world.store.init();
    expect(world.host.check).toHaveBeenCalledTimes(1);
    expect(world.host.onCloseRequested).toHaveBeenCalledTimes(1);
  });
});

describe("version bookkeeping", () => {
  it.each([
    ["the first start ever", null, null],
    ["a start after an update from 0.3.0", "0.3.0", "0.4.0"],
    ["a start after a downgrade from 0.5.0", "0.5.0", "0.4.0"],
    ["a start of the same version", "0.4.0", null],
    ["an empty stored text", "", null],
  ])("%s", async (_, stored, updatedToVersion) => {
    const world = fakeHost({ checks: [null], stored });
    await world.store.init();
    expect(world.store.getState().updatedToVersion).toBe(updatedToVersion);
    expect(world.items.get("nubo:lastVersion")).toBe("0.4.0");
  });

  it("is written as plain text, so the next start has nothing to announce", async () => {
    const first = fakeHost({ checks: [null], stored: "0.3.0" });
    await first.store.init();
    first.store.clearUpdatedToVersion();
    expect(first.store.getState().updatedToVersion).toBeNull();
    const next = fakeHost({ checks: [null], stored: first.items.get("nubo:lastVersion") ?? null });
    await next.store.init();
    expect(next.store.getState().updatedToVersion).toBeNull();
  });

  it("fails silently and still checks when the version or the storage is out of reach", async () => {
    const logged = consoleErrors();
    const world = fakeHost({ checks: [null], stored: "0.3.0" });
    world.host.appVersion.mockRejectedValueOnce(new Error("no host"));
    await world.store.init();
    expect(world.store.getState().updatedToVersion).toBeNull();
    expect(world.items.get("nubo:lastVersion")).toBe("0.3.0");
    expect(world.host.check).toHaveBeenCalledTimes(1);

    const unreachable = createUpdaterStore({
      host: fakeHost({ checks: [null] }).host,
      storage: () => {
        throw new Error("SecurityError");
      },
    });
    await unreachable.init();
    expect(unreachable.getState().updatedToVersion).toBeNull();
    expect(logged()).toEqual([]);
  });
});
