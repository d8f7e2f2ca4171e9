import { describe, expect, it } from "vitest";

import { findInTitle, foldText } from "./foldText";

describe("findInTitle", () => {
  // title, query, the matched part of the original title (undefined: no match)
  const cases: [string, string, string, string | undefined][] = [
    ["case", "Report for ACME", "acme", "ACME"],
    ["case, query in capitals", "report for acme", "ACME", "acme"],
    ["full-width letters in the title", "ＡＢＣ社の見積", "abc", "ＡＢＣ"],
    ["full-width letters in the query", "ABC社の見積", "ａｂｃ", "ABC"],
    ["full-width digits", "会議 １０時", "10", "１０"],
    ["katakana title, hiragana query", "カタカナの件", "かたかな", "カタカナ"],
    ["hiragana title, katakana query", "かたかなの件", "カタカナ", "かたかな"],
    ["half-width katakana title", "ｶﾀｶﾅの件", "かたかな", "ｶﾀｶﾅ"],
    ["half-width dakuten joins its kana", "ｶﾞｽ代の支払い", "がす", "ｶﾞｽ"],
    ["half-width handakuten", "ﾍﾟﾝを買う", "ぺん", "ﾍﾟﾝ"],
    ["a match after half-width dakuten keeps its place", "ｶﾞｽ代", "代", "代"],
    ["voiced kana is not its plain kana", "ガス代", "かす", undefined],
    ["decomposed accent in the title", "Cafe\u0301 meeting", "café", "Cafe\u0301"],
    ["decomposed accent in the query", "Café meeting", "cafe\u0301", "Café"],
    ["an accent is not ignored", "Café", "cafe", undefined],
    ["ß folds to ss", "Straße bauen", "STRASSE", "Straße"],
    ["a word's last sigma is any sigma", "ΟΔΟΣ 5", "οδοσ", "ΟΔΟΣ"],
    ["Hangul jamo compose with their vowel", "\u1112\u1161\u11AB글", "한", "\u1112\u1161\u11AB"],
    ["ligature, match inside it takes it whole", "ﬁle the taxes", "ile", "ﬁle"],
    ["compatibility ideograph square", "㍻の書類", "平成", "㍻"],
    ["full-width space in the query is trimmed", "報告書", "\u3000報告\u3000", "報告"],
    ["emoji", "🎉 打ち上げ", "🎉", "🎉"],
    ["emoji with skin tone, after it", "👍🏽了解", "了解", "了解"],
    ["family emoji sequence", "👨‍👩‍👧の予定", "の予定", "の予定"],
    ["text after an emoji in a half-width title", "🍣ｽｼ", "すし", "ｽｼ"],
    ["blank query matches nothing", "anything", "  ", undefined],
    ["absent", "買い物", "会議", undefined],
  ];
  it.each(cases)("%s", (_, title, query, matched) => {
    const range = findInTitle(title, query);
    expect(range === undefined ? undefined : title.slice(range.start, range.end)).toBe(matched);
  });

  it("gives the offset of the first match in UTF-16 code units of the original title", () => {
    // Surrogate pairs and half-width voiced kana before the match shift it by their own lengths.
    expect(findInTitle("😀ｶﾞｶﾞ資料と資料", "資料")).toEqual({ start: 6, end: 8 });
  });
});

describe("foldText", () => {
  it("folds widths, kana, case and accents of whole titles", () => {
    const titles = ["ＡＢＣ", "ｶﾞｽ代", "Straße", "Cafe\u0301", "Plain ASCII"];
    expect(titles.map(foldText)).toEqual(["abc", "がす代", "strasse", "café", "plain ascii"]);
  });
});
