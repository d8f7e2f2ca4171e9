import { keyName, type KeyPress } from "../view/keyName";

/** The keys that open and close the keyboard guide, from anywhere in the main view. */
export const GUIDE_KEYS: readonly string[] = ["F1", "Ctrl+/"];

/** The key that closes the guide while it is open (as a click outside it does). */
export const CLOSE_GUIDE_KEY = "Escape";

export const isGuideKey = (press: KeyPress): boolean => GUIDE_KEYS.includes(keyName(press));
