import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { keyBetween } from "./orderKey";

const DIGITS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
const SMALLEST = "A" + "0".repeat(26);
const LARGEST = "z" + "z".repeat(26);

describe("keyBetween", () => {
  it.each([
    [null, null, "a0"],
    ["a0", null, "a1"],
    ["a9", null, "aA"],
    ["aZ", null, "aa"],
    ["az", null, "b00"],
    ["b0z", null, "b10"],
    ["bzz", null, "c000"],
    ["Zz", null, "a0"],
    [null, "a0", "Zz"],
    [null, "Zz", "Zy"],
    [null, "Z0", "Yzz"],
    [null, "b00", "az"],
    [null, "a1", "a0"],
    [null, "a0V", "a0"],
    ["a0", "a1", "a0V"],
    ["a0", "a0V", "a0G"],
    ["a0V", "a1", "a0l"],
    ["a0", "a0G", "a08"],
    ["a0", "a08", "a04"],
    ["a0", "a04", "a02"],
    ["a0", "a02", "a01"],
    ["a0", "a01", "a00V"],
    ["a0V", "a0W", "a0VV"],
    ["a0V", "a0V1", "a0V0V"],
    ["a0", "a2", "a1"],
    ["az", "b00", "azV"],
    ["Zz", "a0", "ZzV"],
    // An upper bound that extends a fraction-less lower bound.
    ["a5", "a5V", "a5G"],
    // The smallest integer only ever appears with a fraction; below it the fraction shrinks.
    [null, SMALLEST + "1", SMALLEST + "0V"],
    // The largest integer has no successor, so the key grows a fraction instead.
    [LARGEST, null, LARGEST + "V"],
    [undefined, undefined, "a0"],
  ])("between %s and %s is %s", (lower, upper, expected) => {
    expect(keyBetween(lower, upper)).toBe(expected);
  });

  it.each([
    ["a0", "a0", "a0 >= a0"],
    ["a1", "a0", "a1 >= a0"],
    ["a10", null, "invalid order key: a10"],
    [null, "a10", "invalid order key: a10"],
    ["", null, "invalid order key head: "],
    ["!0", null, "invalid order key head: !"],
    [null, "b0", "invalid order key: b0"],
    [SMALLEST, null, `invalid order key: ${SMALLEST}`],
    [null, SMALLEST, `invalid order key: ${SMALLEST}`],
  ])("rejects %s and %s with %j", (lower, upper, message) => {
    expect(() => keyBetween(lower, upper)).toThrow(new Error(message));
  });
});

function isValidKey(key: string): boolean {
  const head = key.charAt(0);
  let length: number;
  if (head >= "a" && head <= "z") length = head.charCodeAt(0) - 97 + 2;
  else if (head >= "A" && head <= "Z") length = 90 - head.charCodeAt(0) + 2;
  else return false;
  if (key.length < length || key === SMALLEST) return false;
  if (!/^[0-9A-Za-z]*$/.test(key.slice(1))) return false;
  return !key.slice(length).endsWith("0");
}

// Keys concentrated where the carries, borrows and head changes happen.
const digit = fc.oneof(fc.constantFrom("0", "1", "V", "y", "z"), fc.constantFrom(...DIGITS.split("")));
const key = fc
  .tuple(
    fc.constantFrom("A", "X", "Y", "Z", "a", "b", "c", "z"),
    fc.array(digit, { maxLength: 27 }),
    fc.array(digit, { maxLength: 4 }),
  )
  .map(([head, digits, fraction]) => {
    const length = head >= "a" ? head.charCodeAt(0) - 97 + 1 : 90 - head.charCodeAt(0) + 1;
    const integer = head + Array.from({ length }, (_, i) => digits[i] ?? "0").join("");
    return integer + fraction.join("").replace(/0+$/, "");
  })
  .filter(isValidKey);
// A second key that often shares the first one's integer part and fraction prefix.
const neighbour = (base: string) =>
  fc.oneof(
    key,
    fc
      .array(digit, { minLength: 1, maxLength: 3 })
      .map((extra) => base + extra.join(""))
      .filter(isValidKey),
  );
const bounds = key.chain((a) => fc.tuple(fc.constant(a), fc.option(neighbour(a)), fc.boolean()));

describe("keyBetween, for any valid bounds", () => {
  it("returns a valid key strictly between them", () => {
    fc.assert(
      fc.property(bounds, ([a, b, flip]) => {
        fc.pre(a !== b);
        const lower = b === null ? (flip ? null : a) : a < b ? a : b;
        const upper = b === null ? (flip ? a : null) : a < b ? b : a;
        const result = keyBetween(lower, upper);
        expect(isValidKey(result)).toBe(true);
        if (lower !== null) expect(result > lower).toBe(true);
        if (upper !== null) expect(result < upper).toBe(true);
      }),
      { numRuns: 5000 },
    );
  });
});
