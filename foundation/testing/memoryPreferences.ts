import type { PreferenceStorage } from "../preferenceStorage";

/** A preference storage in memory whose documents a test can read and seed through `items`. */
export function memoryPreferences(
  entries: Record<string, string> = {},
): PreferenceStorage & { items: Map<string, string> } {
  const items = new Map(Object.entries(entries));
  return {
    items,
    getItem: (key) => items.get(key) ?? null,
    setItem: (key, value) => void items.set(key, value),
    removeItem: (key) => void items.delete(key),
  };
}
