import { createStore, type Listener } from "../foundation/store";
import { type SyncFailure, syncFailureOf } from "./syncErrors";
import type { ConnectRequest, RemoteChanges, SyncConflict, SyncHost, SyncStatus } from "./syncHost";

/** The request the section is waiting for, if any. */
export type SyncBusy = "connecting" | "syncing" | "disconnecting" | "restoring" | null;

export interface SyncState {
  status: SyncStatus;
  /** Open conflicts, newest first; null until read. */
  conflicts: SyncConflict[] | null;
  busy: SyncBusy;
  /** Why the last request of the section failed; the status carries the background's failures. */
  failure: SyncFailure | null;
  /** A connect to a place that holds no sync yet, waiting for the user to say whether to start one there. */
  newSyncAsked: ConnectRequest | null;
}

export interface SyncStore {
  getState: () => SyncState;
  subscribe: (listener: Listener) => () => void;
  /** Reads the status and follows the host's reports from then on. */
  init: () => Promise<void>;
  connect: (request: ConnectRequest) => Promise<boolean>;
  /** The answer to newSyncAsked: start the new sync there, or leave the place alone. */
  answerNewSync: (start: boolean) => Promise<void>;
  syncNow: () => Promise<void>;
  disconnect: () => Promise<void>;
  readConflicts: () => Promise<void>;
  restoreConflict: (id: string) => Promise<void>;
  chooseFolder: () => Promise<string | null>;
  clearFailure: () => void;
}

export const notConnected: SyncStatus = {
  connected: false,
  kind: null,
  location: null,
  user: null,
  state: "idle",
  lastSyncedAt: null,
  error: null,
  conflicts: 0,
};

export interface SyncStoreOptions {
  host: SyncHost;
  /**
   * After rows changed under the page (other devices' changes applied, or a conflict's lost
   * value restored): whatever shows those rows reads them again.
   */
  onRowsChanged: (changes: RemoteChanges) => void;
}

export function createSyncStore({ host, onRowsChanged }: SyncStoreOptions): SyncStore {
  const store = createStore<SyncState>({
    status: notConnected,
    conflicts: null,
    busy: null,
    failure: null,
    newSyncAsked: null,
  });
  let initialized = false;

  const setStatus = (status: SyncStatus) => {
    const before = store.getState().status;
    store.setState({ status });
    // A pass that found new conflicts changes the count: the list on screen follows it.
    if (store.getState().conflicts !== null && status.conflicts !== before.conflicts) void readConflicts();
  };

  // Runs one request of the section; a failure is kept for the section to show, never thrown.
  async function request<T>(busy: SyncBusy, run: () => Promise<T>): Promise<T | undefined> {
    store.setState({ busy, failure: null });
    try {
      return await run();
    } catch (error) {
      console.error(`Sync request failed (${String(busy)}):`, error);
      store.setState({ failure: syncFailureOf(error) });
      return undefined;
    } finally {
      store.setState({ busy: null });
    }
  }

  async function connect(connection: ConnectRequest) {
    store.setState({ newSyncAsked: null });
    const status = await request("connecting", () => host.connect(connection));
    if (status !== undefined) {
      setStatus(status);
      return true;
    }
    // An empty place is more often a mistyped address or the wrong folder than a new start: the
    // user is asked before a second, empty sync begins there.
    if (store.getState().failure?.reason === "noAccount" && connection.create !== true) {
      store.setState({ failure: null, newSyncAsked: connection });
    }
    return false;
  }

  async function readConflicts() {
    try {
      store.setState({ conflicts: await host.conflicts() });
    } catch (error) {
      console.error("Failed to read the sync conflicts:", error);
      store.setState({ failure: syncFailureOf(error) });
    }
  }

  return {
    getState: store.getState,
    subscribe: store.subscribe,
    async init() {
      if (initialized) return;
      initialized = true;
      host.onStatus(setStatus);
      host.onChanged(onRowsChanged);
      try {
        setStatus(await host.status());
      } catch (error) {
        // Without the service the section shows the form, and connecting says what is wrong.
        console.error("Failed to read the sync status:", error);
      }
    },
    connect,
    async answerNewSync(start) {
      const asked = store.getState().newSyncAsked;
      store.setState({ newSyncAsked: null });
      if (start && asked !== null) await connect({ ...asked, create: true });
    },
    async syncNow() {
      const status = await request("syncing", () => host.syncNow());
      if (status !== undefined) setStatus(status);
    },
    async disconnect() {
      const status = await request("disconnecting", () => host.disconnect());
      if (status === undefined) return;
      setStatus(status);
      store.setState({ conflicts: null });
    },
    readConflicts,
    async restoreConflict(id) {
      const conflict = store.getState().conflicts?.find((open) => open.id === id);
      const remaining = await request("restoring", () => host.restoreConflict(id));
      if (remaining === undefined) return;
      store.setState({ conflicts: remaining, status: { ...store.getState().status, conflicts: remaining.length } });
      if (conflict === undefined) return;
      onRowsChanged({
        taskIds: conflict.taskId === null ? [] : [conflict.taskId],
        runIds: conflict.runId === null ? [] : [conflict.runId],
      });
    },
    async chooseFolder() {
      try {
        return await host.chooseFolder();
      } catch (error) {
        console.error("Failed to choose a folder:", error);
        return null;
      }
    },
    clearFailure() {
      store.setState({ failure: null });
    },
  };
}
