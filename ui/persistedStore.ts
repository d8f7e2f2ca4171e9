import { type PreferenceStorageSource, webPreferenceStorage } from "./preferenceStorage";
import { createStore, type Store } from "./store";

// Every persisted store keeps one document, {"state":{...},"version":0}, under its key. It is
// read and merged synchronously while the store is created and rewritten after every change.
const DOCUMENT_VERSION = 0;

export interface PersistOptions<S extends object> {
  key: string;
  storage?: PreferenceStorageSource;
  /** The fields written to the document, in this order; all of the state when absent. */
  fields?: readonly (keyof S & string)[];
  /** Runs once with the loaded state, also when nothing was stored. */
  afterLoad?: (state: S) => void;
}

type Members = Record<string, unknown>;

function isMembers(value: unknown): value is Members {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function reachableStorage(source: PreferenceStorageSource) {
  try {
    return source() ?? undefined;
  } catch {
    return undefined;
  }
}

function storedState(key: string, text: string): Members | undefined {
  let document: unknown;
  try {
    document = JSON.parse(text);
  } catch (error) {
    console.error(`Stored state under "${key}" is not valid JSON and is ignored:`, error);
    return undefined;
  }
  if (!isMembers(document)) return undefined;
  if (typeof document.version === "number" && document.version !== DOCUMENT_VERSION) {
    console.error(`Stored state under "${key}" has version ${String(document.version)} and cannot be migrated`);
    return undefined;
  }
  return isMembers(document.state) ? document.state : undefined;
}

export function createPersistedStore<S extends object>(initial: S, options: PersistOptions<S>): Store<S> {
  const { key, fields } = options;
  const storage = reachableStorage(options.storage ?? webPreferenceStorage);

  // Stored members lie over the initial state, whatever their type; members the store does not
  // know are kept and written back. Fields the store never persists are not taken from a document.
  const merged: Members = { ...(initial as Members) };
  const text = storage?.getItem(key) ?? null;
  const stored = text === null ? undefined : storedState(key, text);
  for (const [name, value] of Object.entries(stored ?? {})) {
    if (fields === undefined || fields.includes(name as keyof S & string) || !(name in initial)) merged[name] = value;
  }

  const store = createStore(merged as S);
  options.afterLoad?.(store.getState());

  store.subscribe(() => {
    const state = store.getState() as Members;
    const persisted = fields === undefined ? state : Object.fromEntries(fields.map((field) => [field, state[field]]));
    if (storage === undefined) {
      console.warn(`Preference storage is unavailable; "${key}" is kept in memory only`);
      return;
    }
    try {
      storage.setItem(key, JSON.stringify({ state: persisted, version: DOCUMENT_VERSION }));
    } catch (error) {
      console.warn(`Could not save "${key}" to preference storage:`, error);
    }
  });
  return store;
}
