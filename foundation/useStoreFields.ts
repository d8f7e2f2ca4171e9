import { useRef, useSyncExternalStore } from "react";

import type { Store } from "./store";

type Readable<S extends object> = Pick<Store<S>, "getState" | "subscribe">;

/**
 * The named fields of a store's state, for a view that draws only those: it is redrawn when one
 * of them changes and not when another field does (a timer's elapsed time changes twice a
 * second while most of its panel shows nothing of it). `fields` must stay the same list.
 */
export function useStoreFields<S extends object, K extends keyof S>(store: Readable<S>, fields: readonly K[]): Pick<S, K> {
  const picked = useRef<Pick<S, K> | undefined>(undefined);
  return useSyncExternalStore(store.subscribe, () => {
    const state = store.getState();
    const last = picked.current;
    if (last !== undefined && fields.every((field) => Object.is(last[field], state[field]))) return last;
    const next = {} as Pick<S, K>;
    for (const field of fields) next[field] = state[field];
    picked.current = next;
    return next;
  });
}

/**
 * One value drawn from a store's state, for a view redrawn only when that value changes: a
 * text in whole seconds, a length in whole device pixels.
 */
export function useStoreValue<S extends object, V extends string | number | boolean | null | undefined>(
  store: Readable<S>,
  select: (state: S) => V,
): V {
  return useSyncExternalStore(store.subscribe, () => select(store.getState()));
}
