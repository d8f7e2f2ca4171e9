/** The parts of a key event that name the key. */
export interface KeyPress {
  key: string;
  code: string;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

const MODIFIERS = [
  ["ctrlKey", "Ctrl"],
  ["altKey", "Alt"],
  ["shiftKey", "Shift"],
] as const;

// Some key events carry no key value: WebDriver's Shift+Tab arrives as "Unidentified" with the
// code "Tab". The code names the physical key; its letter and digit keys are spelled KeyT, Digit1.
function baseName({ key, code }: KeyPress): string {
  if (key !== "" && key !== "Unidentified") return key;
  const letterOrDigit = /^(?:Key|Digit)(.)$/.exec(code);
  return letterOrDigit?.[1] ?? code;
}

/**
 * The name a key press is looked up by: the held modifiers in the order Ctrl, Alt, Shift, then
 * the key, joined with "+". A single letter is written in upper case, so Ctrl+T is the same
 * press with or without Caps Lock. Other modifiers (the Windows or Meta key) are not named.
 */
export function keyName(press: KeyPress): string {
  const base = baseName(press);
  const key = /^[a-z]$/.test(base) ? base.toUpperCase() : base;
  return [...MODIFIERS.filter(([flag]) => press[flag]).map(([, name]) => name), key].join("+");
}
