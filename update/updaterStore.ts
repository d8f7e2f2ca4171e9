import type { PreferenceStorageSource } from "../foundation/preferenceStorage";
import { type Listener, createStore } from "../foundation/store";
import type { DownloadEvent, UpdateHandle, UpdaterHost } from "./updaterHost";

export type UpdaterStatus = "idle" | "downloading" | "ready" | "installing" | "error";

export interface UpdaterState {
  status: UpdaterStatus;
  newVersion: string | null;
  downloadedLength: number;
  /** Total size announced by the server; 0 when it announced none. */
  contentLength: number;
  dismissed: boolean;
  installOnReady: boolean;
  error: string | null;
  updatedToVersion: string | null;
  _initialized: boolean;
  _update: UpdateHandle | null;
}

export interface UpdaterStore {
  getState: () => UpdaterState;
  subscribe: (listener: Listener) => () => void;
  init: () => Promise<void>;
  _check: () => Promise<void>;
  _install: () => Promise<void>;
  requestInstall: () => Promise<void>;
  dismiss: () => void;
  retry: () => Promise<void>;
  clearUpdatedToVersion: () => void;
}

export const LAST_VERSION_KEY = "nubo:lastVersion";

export const initialUpdaterState: UpdaterState = {
  status: "idle",
  newVersion: null,
  downloadedLength: 0,
  contentLength: 0,
  dismissed: false,
  installOnReady: false,
  error: null,
  updatedToVersion: null,
  _initialized: false,
  _update: null,
};

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export function createUpdaterStore(options: { host: UpdaterHost; storage: PreferenceStorageSource }): UpdaterStore {
  const { host } = options;
  const store = createStore<UpdaterState>({ ...initialUpdaterState });
  const state = store.getState;

  // Remembers the version of this start; a different one last time means an update (or a
  // downgrade) happened in between. The very first start has nothing stored and says nothing.
  async function noteRunningVersion() {
    try {
      const running = await host.appVersion();
      const storage = options.storage();
      const last = storage?.getItem(LAST_VERSION_KEY);
      if (last && last !== running) store.setState({ updatedToVersion: running });
      storage?.setItem(LAST_VERSION_KEY, running);
    } catch {
      // Only the post-update card depends on it; a start without it is an ordinary start.
    }
  }

  function onDownloadEvent(event: DownloadEvent) {
    if (event.event === "Started") {
      store.setState({ contentLength: event.data.contentLength ?? 0, downloadedLength: 0 });
    } else if (event.event === "Progress") {
      store.setState({ downloadedLength: state().downloadedLength + event.data.chunkLength });
    }
  }

  async function _install() {
    const update = state()._update;
    if (!update) return;
    // Leaves "ready" before waiting, so a click and a close request cannot both start it.
    store.setState({ status: "installing" });
    try {
      await update.install();
    } catch (error) {
      console.error("更新のインストールに失敗しました", error);
      store.setState({ status: "error", error: errorText(error) });
      throw error;
    }
  }

  async function _check() {
    let update: UpdateHandle | null;
    try {
      update = await host.check();
    } catch (error) {
      console.error("更新チェックに失敗しました", error);
      return;
    }
    if (!update) return;
    store.setState({
      _update: update,
      newVersion: update.version,
      status: "downloading",
      dismissed: false,
      error: null,
      downloadedLength: 0,
      contentLength: 0,
    });
    try {
      await update.download(onDownloadEvent);
      store.setState({ status: "ready" });
      if (state().installOnReady) await _install();
    } catch (error) {
      console.error("更新のダウンロードに失敗しました", error);
      store.setState({ status: "error", error: errorText(error) });
    }
  }

  // A close while the download is ready installs it; in every other state the window simply
  // closes and the next start checks again.
  async function installOnClose(event: { preventDefault(): void }) {
    if (state().status !== "ready") return;
    event.preventDefault();
    try {
      await _install();
    } catch (error) {
      console.error("終了時の更新に失敗しました", error);
    }
    await host.destroyWindow();
  }

  return {
    getState: store.getState,
    subscribe: store.subscribe,
    async init() {
      if (state()._initialized) return;
      store.setState({ _initialized: true });
      await noteRunningVersion();
      try {
        await host.onCloseRequested(installOnClose);
      } catch {
        // Without the hook a close is a plain close; a ready update waits for the next start.
      }
      await _check();
    },
    _check,
    _install,
    async requestInstall() {
      const { status } = state();
      if (status === "ready") await _install();
      else if (status === "downloading") store.setState({ installOnReady: true });
    },
    dismiss() {
      store.setState({ dismissed: true });
    },
    async retry() {
      store.setState({ status: "idle", error: null, installOnReady: false });
      await _check();
    },
    clearUpdatedToVersion() {
      store.setState({ updatedToVersion: null });
    },
  };
}
