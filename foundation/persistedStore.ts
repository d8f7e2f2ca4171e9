import { type PreferenceStorageSource, webPreferenceStorage } from "./preferenceStorage";
import { createStore, type Store } from "./store";

// Every persisted store keeps one document, {"state":{...},"version":0}, under its key. It is
// read and merged synchronously while the store is created and rewritten after every change.
const DOCUMENT_VERSION = 0;

export interface PersistOptions<S extends object> {
  key: string;
  storage?: PreferenceStorageSource;
  /**
   * The known fields written to the document, in this order; all of the state when absent.
   * Stored members the store does not know are written back after them either way.
   */
  fields?: readonly (keyof S & string)[];
  /**
   * For fields whose initial value is null: the kind of value they hold when set. A stored
   * member of another kind is dropped; without an entry, such a field takes any stored value.
   */
  nullableKinds?: Partial<Record<keyof S & string, ValueKind>>;
  /**
   * Brings a loaded state into the range the store's code works with (a stored value that an
   * earlier version or a hand edit left out of bounds); runs before the store is made and
   * writes nothing by itself.
   */
  correctLoaded?: (state: S) => S;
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

/** The kinds of value a JSON document can tell apart. */
export type ValueKind = "null" | "boolean" | "number" | "string" | "array" | "object";

function kindOf(value: unknown): ValueKind {
  if (value === null) return "null";
  if (Array.isArray(value)) return "array";
  return typeof value as ValueKind;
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
  const { key, fields, nullableKinds, correctLoaded } = options;
  const storage = reachableStorage(options.storage ?? webPreferenceStorage);

  // Stored members lie over the initial state; members the store does not know are kept and
  // written back. Fields the store never persists are not taken from a document, and a member
  // of another kind than its field (a text where a number belongs, a list for an object) is
  // dropped with a console error: the store's code could not work with it.
  const merged: Members = { ...(initial as Members) };
  const text = storage?.getItem(key) ?? null;
  const stored = text === null ? undefined : storedState(key, text);
  for (const [name, value] of Object.entries(stored ?? {})) {
    if (!(name in initial)) {
      merged[name] = value;
      continue;
    }
    if (fields !== undefined && !fields.includes(name as keyof S & string)) continue;
    const initialKind = kindOf((initial as Members)[name]);
    const expected = initialKind === "null" ? nullableKinds?.[name as keyof S & string] : initialKind;
    const found = kindOf(value);
    if (expected === undefined || found === expected || (initialKind === "null" && found === "null")) {
      merged[name] = value;
    } else {
      console.error(`Stored "${name}" under "${key}" is ${found} where ${expected} belongs and is ignored`);
    }
  }

  const store = createStore(correctLoaded === undefined ? (merged as S) : correctLoaded(merged as S));
  options.afterLoad?.(store.getState());

  // The members to write: the persisted known fields, then whatever the document held that this
  // version does not know, so that a later version's settings survive a run of this one.
  const unknownNames = Object.keys(merged).filter((name) => !(name in initial));
  const writtenNames = fields === undefined ? undefined : [...fields, ...unknownNames];

  // What was last written, member by member: an update that leaves every persisted member as it
  // was (the task list changes, the remembered ids do not) has nothing new to write. The first
  // update always writes, so that it replaces whatever damaged document was found.
  let written: Members | undefined;
  const unchanged = (persisted: Members) =>
    written !== undefined &&
    Object.keys(persisted).length === Object.keys(written).length &&
    Object.entries(persisted).every(([name, value]) => written !== undefined && Object.is(written[name], value));

  store.subscribe(() => {
    const state = store.getState() as Members;
    const persisted =
      writtenNames === undefined ? state : Object.fromEntries(writtenNames.map((name) => [name, state[name]]));
    if (unchanged(persisted)) return;
    written = persisted;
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
