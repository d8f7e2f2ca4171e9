// A small observable store: views read it through React's useSyncExternalStore (subscribe and
// getState), operations replace parts of its state. The state object is replaced on every
// change and never changed in place, so identity tells a change from no change.

export type Listener = () => void;

// Members are plain functions, so they can be handed around on their own (as React's
// useSyncExternalStore takes subscribe and getState).
export interface Store<S extends object> {
  getState: () => S;
  setState: (changes: Partial<S>) => void;
  subscribe: (listener: Listener) => () => void;
}

export function createStore<S extends object>(initial: S): Store<S> {
  let state = initial;
  const listeners = new Set<Listener>();
  return {
    getState: () => state,
    setState(changes) {
      state = { ...state, ...changes };
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}
