import { invoke, listen } from "../bridge/client";

export type SyncKind = "webdav" | "folder";

/** Where this device syncs, and how the last pass went, as the host reports it. */
export interface SyncStatus {
  connected: boolean;
  kind: SyncKind | null;
  location: string | null;
  user: string | null;
  state: "idle" | "syncing" | "error";
  /** ISO 8601, UTC. */
  lastSyncedAt: string | null;
  error: { reason: string; text: string } | null;
  conflicts: number;
}

/** A value the merge overwrote, kept so the user can bring it back. */
export interface SyncConflict {
  id: string;
  taskId: string | null;
  runId: string | null;
  /** The row's current title, or the run's snapshot of it. */
  title: string;
  field: string;
  lostValue: string | null;
  keptValue: string | null;
  /** ISO 8601. */
  at: string;
}

export interface ConnectRequest {
  kind: SyncKind;
  /** An https URL for a server, an absolute path for a folder. */
  location: string;
  user?: string;
  password?: string;
  passphrase: string;
  /** Start a new sync when the place holds none; without it the host refuses with "noAccount". */
  create?: boolean;
}

/** The rows another device's changes touched, once they are in the database. */
export interface RemoteChanges {
  taskIds: string[];
  runIds: string[];
}

// The host's sync service, and the desktop's folder chooser for picking a shared folder.
export interface SyncHost {
  status: () => Promise<SyncStatus>;
  connect: (request: ConnectRequest) => Promise<SyncStatus>;
  syncNow: () => Promise<SyncStatus>;
  disconnect: () => Promise<SyncStatus>;
  conflicts: () => Promise<SyncConflict[]>;
  restoreConflict: (id: string) => Promise<SyncConflict[]>;
  onStatus: (listener: (status: SyncStatus) => void) => () => void;
  onChanged: (listener: (changes: RemoteChanges) => void) => () => void;
  /** The path of the folder the user chose, or null when cancelled. */
  chooseFolder: () => Promise<string | null>;
}

const call = <T>(operation: string, args: Record<string, unknown> = {}) => invoke<T>("sync", operation, args);

/** The sync service over the bridge; the folder chooser comes from the desktop's file service. */
export function bridgeSyncHost(chooseFolder: () => Promise<string | null>): SyncHost {
  return {
    status: () => call("status"),
    connect: (request) => call("connect", { ...request }),
    syncNow: () => call("syncNow"),
    disconnect: () => call("disconnect"),
    conflicts: () => call("conflicts"),
    restoreConflict: (id) => call("restoreConflict", { id }),
    onStatus: (listener) =>
      listen("sync.status", (payload) => {
        listener(payload as SyncStatus);
      }),
    onChanged: (listener) =>
      listen("sync.changed", (payload) => {
        listener(payload as RemoteChanges);
      }),
    chooseFolder,
  };
}
