import { describe, expect, it } from "vitest";

import { carryCaret, joinTitleEdits } from "./titleEdits";

describe("carryCaret", () => {
  it.each([
    // before, after, caret, expected
    ["買い物に行く", "週末に買い物に行く", 4, 7], // text put in before the caret pushes it on
    ["週末に買い物に行く", "買い物に行く", 7, 4],
    ["買い物に行く", "買い物に行く。牛乳", 4, 4], // a change after the caret leaves it
    ["abcdef", "abXYZef", 3, 5], // inside the replaced stretch: to its end
    ["abc", "abc", 2, 2],
    ["abc", "", 2, 0],
    ["", "new", 0, 0],
    ["a😀b", "x😀b", 3, 3], // after a surrogate pair, carried whole
    ["ab", "😀ab", 1, 3],
  ])("%j → %j, caret %i", (before, after, caret, expected) => {
    expect(carryCaret(before, after, caret)).toBe(expected);
  });
});

describe("joinTitleEdits", () => {
  it.each([
    // base, typed here, changed elsewhere, joined
    ["会議の準備", "会議の準備をする", "明日の会議の準備", "明日の会議の準備をする"],
    ["会議の準備", "明日の会議の準備", "会議の準備をする", "明日の会議の準備をする"],
    ["abcdef", "aXcdef", "abcdYf", "aXcdYf"],
    ["abc", "abc", "xyz", "xyz"], // nothing typed: theirs
    ["abc", "abcd", "abc", "abcd"], // nothing changed elsewhere: mine
    ["abcdef", "abXdef", "aYcdef", "aYXdef"], // side by side
    ["abcdef", "abXdef", "aZef", "abXdef"], // overlapping: what was typed here stays
    ["abcdef", "abXdef", "abYdef", "abXdef"],
  ])("%j + %j + %j", (base, mine, theirs, joined) => {
    expect(joinTitleEdits(base, mine, theirs)).toBe(joined);
  });
});
