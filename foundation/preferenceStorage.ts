// Where stores keep their small documents across restarts: a synchronous key-value store of
// texts, separate from the database. In the application it is the web view's localStorage,
// which the host keeps in a persistent data folder.

export interface PreferenceStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

/** Hands out the storage, or undefined (or throws) when it cannot be reached. */
export type PreferenceStorageSource = () => PreferenceStorage | undefined;

export const webPreferenceStorage: PreferenceStorageSource = () => globalThis.localStorage;

// Removes a key; storage that cannot be reached has nothing to remove.
export function removePreference(key: string, source: PreferenceStorageSource = webPreferenceStorage): void {
  try {
    source()?.removeItem(key);
  } catch (error) {
    console.warn(`Could not remove "${key}" from preference storage:`, error);
  }
}
