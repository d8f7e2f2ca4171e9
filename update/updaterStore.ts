import type { PreferenceStorageSource } from "../foundation/preferenceStorage";
import { type Listener, createStore } from "../foundation/store";
import { type InstallFailure, installFailureOf } from "./installFailure";
import type { CloseRequest, DownloadEvent, UpdateHandle, UpdaterHost } from "./updaterHost";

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
  /** Why the last installation failed, when the host named a cause the user can act on. */
  installFailure: InstallFailure | null;
  updatedToVersion: string | null;
}

export interface UpdaterStore {
  getState: () => UpdaterState;
  subscribe: (listener: Listener) => () => void;
  init: () => Promise<void>;
  requestInstall: () => Promise<void>;
  dismiss: () => void;
  retry: () => Promise<void>;
  clearUpdatedToVersion: () => void;
}

const LAST_VERSION_KEY = "nubo:lastVersion";

export const initialUpdaterState: UpdaterState = {
  status: "idle",
  newVersion: null,
  downloadedLength: 0,
  contentLength: 0,
  dismissed: false,
  installOnReady: false,
  error: null,
  installFailure: null,
  updatedToVersion: null,
};

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export function createUpdaterStore(options: { host: UpdaterHost; storage: PreferenceStorageSource }): UpdaterStore {
  const { host } = options;
  const store = createStore<UpdaterState>({ ...initialUpdaterState });
  const state = store.getState;
  let initialized = false;
  // The update the last check found, which an installation installs.
  let found: UpdateHandle | null = null;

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

  async function install() {
    const update = found;
    if (!update) return;
    // Leaves "ready" before waiting, so a click and a close request cannot both start it.
    store.setState({ status: "installing" });
    try {
      await update.install();
    } catch (error) {
      console.error("更新のインストールに失敗しました", error);
      store.setState({ status: "error", error: errorText(error), installFailure: installFailureOf(error) });
      throw error;
    }
  }

  async function check() {
    let update: UpdateHandle | null;
    try {
      update = await host.check();
    } catch (error) {
      console.error("更新チェックに失敗しました", error);
      return;
    }
    if (!update) return;
    found = update;
    store.setState({
      newVersion: update.version,
      status: "downloading",
      dismissed: false,
      error: null,
      installFailure: null,
      downloadedLength: 0,
      contentLength: 0,
    });
    try {
      await update.download(onDownloadEvent);
      store.setState({ status: "ready" });
      if (state().installOnReady) await install();
    } catch (error) {
      console.error("更新のダウンロードに失敗しました", error);
      store.setState({ status: "error", error: errorText(error) });
    }
  }

  // A close while the download is ready installs it; in every other state the window simply
  // closes and the next start checks again.
  async function installOnClose(event: CloseRequest) {
    if (state().status !== "ready") return;
    event.preventDefault();
    try {
      await install();
    } catch (error) {
      console.error("終了時の更新に失敗しました", error);
    }
    await host.destroyWindow();
  }

  return {
    getState: store.getState,
    subscribe: store.subscribe,
    async init() {
      if (initialized) return;
      initialized = true;
      await noteRunningVersion();
      try {
        await host.onCloseRequested(installOnClose);
      } catch {
        // Without the hook a close is a plain close; a ready update waits for the next start.
      }
      await check();
    },
    async requestInstall() {
      const { status } = state();
      if (status === "ready") await install();
      else if (status === "downloading") store.setState({ installOnReady: true });
    },
    dismiss() {
      store.setState({ dismissed: true });
    },
    async retry() {
      store.setState({ status: "idle", error: null, installFailure: null, installOnReady: false });
      await check();
    },
    clearUpdatedToVersion() {
      store.setState({ updatedToVersion: null });
    },
  };
}
