import { describe, expect, it } from "vitest";
import { characterBoundary, splitTitle, wellFormedTitle } from "./titleText";

describe("cutting a title by UTF-16 offset", () => {
  it.each<{ title: string; offset: number; edge: number }>([
    { title: "abc", offset: 2, edge: 2 },
    { title: "abc", offset: 9, edge: 3 },
    { title: "abc", offset: -4, edge: 0 },
    { title: "abc", offset: -Infinity, edge: 0 },
    { title: "abc", offset: Infinity, edge: 3 },
    { title: "漢字かな", offset: 2, edge: 2 },
    { title: "a😀b", offset: 2, edge: 1 }, // between the halves of the emoji
    { title: "a😀b", offset: 3, edge: 3 },
    { title: "e\u0301x", offset: 1, edge: 0 }, // before the combining accent
    { title: "が\u3099", offset: 1, edge: 0 },
    { title: "x🇯🇵", offset: 3, edge: 1 }, // between the two letters of a flag
    { title: "👍🏽!", offset: 2, edge: 0 }, // before the skin tone
    { title: "👨‍👩‍👧 家族", offset: 5, edge: 0 }, // inside a joined family
    { title: "👨‍👩‍👧 家族", offset: 8, edge: 8 },
  ])("$title at $offset cuts at $edge", ({ title, offset, edge }) => {
    expect(characterBoundary(title, offset)).toBe(edge);
    expect(splitTitle(title, offset)).toEqual([title.slice(0, edge), title.slice(edge)]);
  });

  it("turns lone surrogates into U+FFFD and keeps every offset", () => {
    expect(wellFormedTitle("a\ud83db")).toBe("a\ufffdb");
    expect(wellFormedTitle("\ude00a\ud83d")).toBe("\ufffda\ufffd");
    expect(wellFormedTitle("😀\ud83d\ud83d😀")).toBe("😀\ufffd\ufffd😀");
    const whole = "漢字 😀 e\u0301";
    expect(wellFormedTitle(whole)).toBe(whole);
  });
});
