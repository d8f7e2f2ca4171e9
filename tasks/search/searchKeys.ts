// The search's keys: the one that opens it from anywhere in the main view, and those of its field.
import { keyName, type KeyPress } from "../view/keyName";

export const OPEN_SEARCH_KEY = "Ctrl+F";

export type SearchFieldCommand = "next" | "previous" | "go" | "close";

export const SEARCH_FIELD_KEYS: Readonly<Record<string, SearchFieldCommand>> = {
  ArrowDown: "next",
  ArrowUp: "previous",
  Enter: "go",
  Escape: "close",
};

export const searchFieldCommand = (press: KeyPress): SearchFieldCommand | undefined => SEARCH_FIELD_KEYS[keyName(press)];
