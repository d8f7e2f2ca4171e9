import { invoke, listen } from "../../bridge/client";

/** What to take for an absence: a locked screen, and no input for a number of seconds (null: never). */
export interface PresenceWatch {
  lock: boolean;
  idleSeconds: number | null;
}

/** Whether the user is away now, and since when (epoch milliseconds). */
export interface PresenceNow {
  away: boolean;
  since: number | null;
}

// The host follows the session's lock and the time without input as the watch asks, and
// reports each absence with the moment it began and each return with its moment.
export function watchPresence(watch: PresenceWatch): Promise<PresenceNow> {
  return invoke<PresenceNow>("presence", "watch", { ...watch });
}

export function onAway(listener: (since: number) => void): () => void {
  return listen("presence:away", (payload) => {
    listener((payload as { since: number }).since);
  });
}

export function onBack(listener: (at: number) => void): () => void {
  return listen("presence:back", (payload) => {
    listener((payload as { at: number }).at);
  });
}
