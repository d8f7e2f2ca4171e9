import type { BridgeError } from "../../bridge/client";
import { notConnected } from "../syncStore";
import type { ConnectRequest, RemoteChanges, SyncConflict, SyncHost, SyncStatus } from "../syncHost";

/** A failure as the bridge hands it to the page, with the service's reason. */
export function syncFailure(reason: string, text = `sync failed: ${reason}`): BridgeError {
  return Object.assign(new Error(text), { code: "failed" as const, reason });
}

// The host's sync service in memory: it records what the page asks, answers with the status it
// holds, fails the next request with a reason when a test says so, and lets a test send the
// host's events.
export function fakeSyncHost(
  options: { status?: Partial<SyncStatus>; conflicts?: SyncConflict[]; folder?: string | null } = {},
) {
  let status: SyncStatus = { ...notConnected, ...options.status };
  let conflicts = [...(options.conflicts ?? [])];
  const connects: ConnectRequest[] = [];
  const restored: string[] = [];
  let nextFailure: BridgeError | null = null;
  const statusListeners = new Set<(status: SyncStatus) => void>();
  const changeListeners = new Set<(changes: RemoteChanges) => void>();

  const answer = <T>(value: () => T): Promise<T> => {
    const failure = nextFailure;
    nextFailure = null;
    return failure === null ? Promise.resolve(value()) : Promise.reject(failure);
  };

  const host: SyncHost = {
    status: () => answer(() => status),
    connect: (request) => {
      connects.push(request);
      return answer(() => {
        status = {
          ...status,
          connected: true,
          kind: request.kind,
          location: request.location,
          user: request.user ?? null,
        };
        return status;
      });
    },
    syncNow: () =>
      answer(() => {
        status = { ...status, state: "idle", error: null, lastSyncedAt: "2026-12-18T01:00:00.000Z" };
        return status;
      }),
    disconnect: () =>
      answer(() => {
        status = { ...notConnected };
        return status;
      }),
    conflicts: () => answer(() => [...conflicts]),
    restoreConflict: (id) => {
      restored.push(id);
      return answer(() => {
        conflicts = conflicts.filter((conflict) => conflict.id !== id);
        status = { ...status, conflicts: conflicts.length };
        return [...conflicts];
      });
    },
    onStatus: (listener) => {
      statusListeners.add(listener);
      return () => statusListeners.delete(listener);
    },
    onChanged: (listener) => {
      changeListeners.add(listener);
      return () => changeListeners.delete(listener);
    },
    chooseFolder: () => Promise.resolve(options.folder ?? null),
  };
  return {
    host,
    connects,
    restored,
    failNext: (reason: string) => {
      nextFailure = syncFailure(reason);
    },
    /** Reports a status as the host does when a pass starts, ends or fails. */
    report: (next: Partial<SyncStatus>) => {
      status = { ...status, ...next };
      for (const listener of statusListeners) listener(status);
    },
    setConflicts: (next: SyncConflict[]) => {
      conflicts = [...next];
    },
    changed: (changes: RemoteChanges) => {
      for (const listener of changeListeners) listener(changes);
    },
  };
}
