import { describe, expect, it } from "vitest";

import { keyName } from "./keyName";

const press = (key: string, code: string, modifiers: string = "") => ({
  key,
  code,
  ctrlKey: modifiers.includes("c"),
  altKey: modifiers.includes("a"),
  shiftKey: modifiers.includes("s"),
});

describe("keyName", () => {
  it.each([
    // [key, code, held modifiers (c, a, s), name]
    ["Enter", "Enter", "", "Enter"],
    ["Enter", "NumpadEnter", "c", "Ctrl+Enter"],
    ["Enter", "Enter", "a", "Alt+Enter"],
    ["Tab", "Tab", "", "Tab"],
    // WebDriver's Shift+Tab, and GDK's ISO_Left_Tab from a real keyboard, carry no key value.
    ["Unidentified", "Tab", "s", "Shift+Tab"],
    ["Delete", "Delete", "s", "Shift+Delete"],
    ["ArrowUp", "ArrowUp", "as", "Alt+Shift+ArrowUp"],
    ["ArrowDown", "ArrowDown", "sa", "Alt+Shift+ArrowDown"],
    ["t", "KeyT", "c", "Ctrl+T"],
    // Caps Lock gives the capital letter; the press is the same.
    ["T", "KeyT", "c", "Ctrl+T"],
    ["T", "KeyT", "cs", "Ctrl+Shift+T"],
    ["Unidentified", "KeyT", "c", "Ctrl+T"],
    ["", "Digit1", "a", "Alt+1"],
    // A letter's case is only normalised when it is a single Latin letter.
    ["ä", "Quote", "", "ä"],
    ["Backspace", "Backspace", "", "Backspace"],
    // Keys of a Japanese keyboard keep their own names and so match nothing in the table.
    ["Convert", "Convert", "", "Convert"],
    ["@", "BracketLeft", "", "@"],
    ["Shift", "ShiftLeft", "s", "Shift+Shift"],
  ])("%s (%s, %s) is %s", (key, code, modifiers, name) => {
    expect(keyName(press(key, code, modifiers))).toBe(name);
  });

});
