// Order keys place a task among its siblings. A key is an integer part (a head letter that
// fixes how many base-62 digits follow) and an optional fraction that never ends in "0".
// Keys compare as plain byte strings, so a new key can always be made strictly between two
// neighbours without renumbering anything else.

export type OrderKey = string;

const DIGITS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
const BASE = DIGITS.length;
const FIRST_DIGIT = "0";
const LAST_DIGIT = "z";
const SMALLEST_INTEGER = "A" + FIRST_DIGIT.repeat(26);

function digitValue(digit: string): number {
  return DIGITS.indexOf(digit);
}

function digitOf(value: number): string {
  return DIGITS.charAt(value);
}

function isLower(char: string): boolean {
  return char >= "a" && char <= "z";
}

function isUpper(char: string): boolean {
  return char >= "A" && char <= "Z";
}

// Length of the integer part (head included) that a head letter demands, or undefined for a
// character that is not a head.
function integerLength(head: string): number | undefined {
  if (head.length !== 1) return undefined;
  if (isLower(head)) return head.charCodeAt(0) - "a".charCodeAt(0) + 2;
  if (isUpper(head)) return "Z".charCodeAt(0) - head.charCodeAt(0) + 2;
  return undefined;
}

function integerPartOf(key: string): string {
  const head = key.charAt(0);
  const length = integerLength(head);
  if (length === undefined) throw new Error(`invalid order key head: ${head}`);
  if (key.length < length) throw new Error(`invalid order key: ${key}`);
  return key.slice(0, length);
}

function checkOrderKey(key: string): void {
  if (key === SMALLEST_INTEGER) throw new Error(`invalid order key: ${key}`);
  const fraction = key.slice(integerPartOf(key).length);
  if (fraction.endsWith(FIRST_DIGIT)) throw new Error(`invalid order key: ${key}`);
}

function checkIntegerLength(integer: string): void {
  if (integerLength(integer.charAt(0)) !== integer.length) {
    throw new Error(`invalid integer part of order key: ${integer}`);
  }
}

function shiftLetter(head: string, by: number): string {
  return String.fromCharCode(head.charCodeAt(0) + by);
}

function nextInteger(integer: string): string | undefined {
  checkIntegerLength(integer);
  const head = integer.charAt(0);
  const digits = integer.slice(1).split("");
  for (let i = digits.length - 1; i >= 0; i--) {
    if (digits[i] !== LAST_DIGIT) {
      digits[i] = digitOf(digitValue(digits[i] ?? FIRST_DIGIT) + 1);
      return head + digits.join("");
    }
    digits[i] = FIRST_DIGIT;
  }
  // Every digit carried over: the next integer needs the next head.
  if (head === "Z") return "a" + FIRST_DIGIT;
  if (head === "z") return undefined;
  const nextHead = shiftLetter(head, 1);
  if (isLower(nextHead)) digits.push(FIRST_DIGIT);
  else digits.pop();
  return nextHead + digits.join("");
}

function previousInteger(integer: string): string | undefined {
  checkIntegerLength(integer);
  const head = integer.charAt(0);
  const digits = integer.slice(1).split("");
  for (let i = digits.length - 1; i >= 0; i--) {
    if (digits[i] !== FIRST_DIGIT) {
      digits[i] = digitOf(digitValue(digits[i] ?? LAST_DIGIT) - 1);
      return head + digits.join("");
    }
    digits[i] = LAST_DIGIT;
  }
  // Every digit borrowed: the previous integer needs the previous head.
  if (head === "a") return "Z" + LAST_DIGIT;
  if (head === "A") return undefined;
  const previousHead = shiftLetter(head, -1);
  if (isUpper(previousHead)) digits.push(LAST_DIGIT);
  else digits.pop();
  return previousHead + digits.join("");
}

// A digit string strictly between lower and upper (upper undefined = open) that does not end
// in "0".
function fractionBetween(lower: string, upper: string | undefined): string {
  if (upper !== undefined && lower >= upper) throw new Error(`${lower} >= ${upper}`);
  if (lower.endsWith(FIRST_DIGIT) || (upper !== undefined && upper.endsWith(FIRST_DIGIT))) {
    throw new Error("trailing zero");
  }
  if (upper !== undefined && upper.length > 0) {
    let common = 0;
    while (common < upper.length && (lower.charAt(common) || FIRST_DIGIT) === upper.charAt(common)) {
      common++;
    }
    if (common > 0) {
      return upper.slice(0, common) + fractionBetween(lower.slice(common), upper.slice(common));
    }
  }
  const lowerDigit = lower.length > 0 ? digitValue(lower.charAt(0)) : 0;
  const upperDigit = upper !== undefined ? digitValue(upper.charAt(0)) : BASE;
  if (upperDigit - lowerDigit > 1) return digitOf(Math.floor((lowerDigit + upperDigit + 1) / 2));
  if (upper !== undefined && upper.length > 1) return upper.charAt(0);
  return digitOf(lowerDigit) + fractionBetween(lower.slice(1), undefined);
}

function keyBelow(upper: string): string {
  const integer = integerPartOf(upper);
  const fraction = upper.slice(integer.length);
  if (integer === SMALLEST_INTEGER) return integer + fractionBetween("", fraction);
  if (fraction.length > 0) return integer;
  const previous = previousInteger(integer);
  if (previous === undefined) throw new Error("cannot decrement any more");
  return previous;
}

function keyAbove(lower: string): string {
  const integer = integerPartOf(lower);
  return nextInteger(integer) ?? integer + fractionBetween(lower.slice(integer.length), undefined);
}

function keyInside(lower: string, upper: string): string {
  const lowerInteger = integerPartOf(lower);
  const upperInteger = integerPartOf(upper);
  const lowerFraction = lower.slice(lowerInteger.length);
  if (lowerInteger === upperInteger) {
    return lowerInteger + fractionBetween(lowerFraction, upper.slice(upperInteger.length));
  }
  const next = nextInteger(lowerInteger);
  if (next === undefined) throw new Error("cannot increment any more");
  if (next < upper) return next;
  return lowerInteger + fractionBetween(lowerFraction, undefined);
}

/**
 * A new key strictly between `lower` and `upper` in byte order; `null` or `undefined` leaves
 * that side open. Throws an Error with the key-format texts on invalid or disordered bounds.
 */
export function keyBetween(lower: OrderKey | null | undefined, upper: OrderKey | null | undefined): OrderKey {
  const low = lower ?? undefined;
  const high = upper ?? undefined;
  if (low !== undefined) checkOrderKey(low);
  if (high !== undefined) checkOrderKey(high);
  if (low !== undefined && high !== undefined) {
    if (low >= high) throw new Error(`${low} >= ${high}`);
    return keyInside(low, high);
  }
  if (low !== undefined) return keyAbove(low);
  if (high !== undefined) return keyBelow(high);
  return "a" + FIRST_DIGIT;
}
