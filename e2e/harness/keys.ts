// Key presses written as the task list names them ("Enter", "Shift+Tab", "Alt+Shift+ArrowUp",
// "Ctrl+T"), sent either through WebDriver or as real X key events from xdotool. Anything that
// is not such a name is text to type.
import { Key, type WebDriver } from "selenium-webdriver";

import { xdotool } from "./display";
import { inPage, waitForFrame } from "./page";
import { waitFor } from "./processes";

const NAMED_KEYS = {
  Enter: { webDriver: Key.ENTER, x: "Return" },
  Tab: { webDriver: Key.TAB, x: "Tab" },
  Backspace: { webDriver: Key.BACK_SPACE, x: "BackSpace" },
  Delete: { webDriver: Key.DELETE, x: "Delete" },
  ArrowUp: { webDriver: Key.ARROW_UP, x: "Up" },
  ArrowDown: { webDriver: Key.ARROW_DOWN, x: "Down" },
  ArrowLeft: { webDriver: Key.ARROW_LEFT, x: "Left" },
  ArrowRight: { webDriver: Key.ARROW_RIGHT, x: "Right" },
  Home: { webDriver: Key.HOME, x: "Home" },
  End: { webDriver: Key.END, x: "End" },
  Escape: { webDriver: Key.ESCAPE, x: "Escape" },
  F1: { webDriver: Key.F1, x: "F1" },
  "/": { webDriver: "/", x: "slash" },
} as const;

const namedKey = (key: string) => (NAMED_KEYS as Record<string, { webDriver: string; x: string } | undefined>)[key];

const MODIFIERS = {
  Ctrl: { webDriver: Key.CONTROL, x: "ctrl" },
  Alt: { webDriver: Key.ALT, x: "alt" },
  Shift: { webDriver: Key.SHIFT, x: "shift" },
} as const;

type Modifier = keyof typeof MODIFIERS;

interface Chord {
  modifiers: Modifier[];
  /** A named key, or a single letter. */
  key: string;
}

function chord(press: string): Chord | undefined {
  const parts = press.split("+");
  const key = parts.pop() ?? "";
  const modifiers = parts as Modifier[];
  if (!modifiers.every((modifier) => modifier in MODIFIERS)) return undefined;
  if (namedKey(key) !== undefined) return { modifiers, key };
  if (/^[A-Z]$/.test(key) && modifiers.length > 0) return { modifiers, key };
  return undefined;
}

export type KeySender = (presses: readonly string[]) => Promise<void>;

/** Sends presses through WebDriver's actions, waiting for a painted frame after each. */
export function webDriverKeys(driver: WebDriver): KeySender {
  return async (presses) => {
    for (const press of presses) {
      const parsed = chord(press);
      const actions = driver.actions({ async: true });
      if (parsed === undefined) {
        actions.sendKeys(press);
      } else {
        for (const modifier of parsed.modifiers) actions.keyDown(MODIFIERS[modifier].webDriver);
        const key = namedKey(parsed.key)?.webDriver ?? parsed.key.toLowerCase();
        actions.keyDown(key).keyUp(key);
        for (const modifier of [...parsed.modifiers].reverse()) actions.keyUp(MODIFIERS[modifier].webDriver);
      }
      await actions.perform();
      await waitForFrame(driver);
    }
  };
}

/** The X key name xdotool sends for a press, as a keyboard would: "alt+shift+Up", "ctrl+t". */
export function xKeyName(press: string): string | undefined {
  const parsed = chord(press);
  if (parsed === undefined) return undefined;
  const key = namedKey(parsed.key)?.x ?? parsed.key.toLowerCase();
  return [...parsed.modifiers.map((modifier) => MODIFIERS[modifier].x), key].join("+");
}

// Counts the key releases the page has seen, so a test knows when xdotool's events, which
// travel through the X server rather than the driver, have arrived.
declare global {
  interface Window {
    keyReleases?: number;
  }
}

const keyReleases = (driver: WebDriver) =>
  inPage(driver, () => {
    if (window.keyReleases === undefined) {
      window.keyReleases = 0;
      addEventListener("keyup", () => {
        window.keyReleases = (window.keyReleases ?? 0) + 1;
      }, true);
    }
    return window.keyReleases;
  });

/**
 * Sends presses as real key events of the X server (XTEST), to the window that has the
 * keyboard focus, waiting until the page has seen them and painted a frame after each.
 */
export function xKeys(driver: WebDriver): KeySender {
  return async (presses) => {
    for (const press of presses) {
      const before = await keyReleases(driver);
      const name = xKeyName(press);
      xdotool(name === undefined ? ["type", "--delay", "20", press] : ["key", name]);
      const releases = name === undefined ? Array.from(press).length : name.split("+").length;
      await waitFor("the page to see the keys", async () =>
        (await keyReleases(driver)) >= before + releases ? true : undefined,
      );
      await waitForFrame(driver);
    }
  };
}
