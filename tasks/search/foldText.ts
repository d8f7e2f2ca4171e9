// Search sees through the ways one text can be typed: full-width and half-width forms and
// compatibility characters (NFKC: ＡＢＣ, ｶﾞ, ﬁ, ㍻), upper and lower case (including ß and
// final sigma), katakana and hiragana, and composed or decomposed accents. A whole title is
// folded in one go for the search itself; to mark and reach a match, each character is folded
// on its own, so that every folded character can be traced back to the characters of the
// original title it came from, even where folding changes the length (ｶﾞ is two code units and
// folds to one; ﬁ is one and folds to two).

const KATAKANA_FIRST = 0x30a1; // ァ
const KATAKANA_LAST = 0x30f6; // ヶ
const KATAKANA_ITERATION_FIRST = 0x30fd; // ヽ, ヾ
const KATAKANA_ITERATION_LAST = 0x30fe;
const KANA_DISTANCE = 0x60; // ア (U+30A2) − あ (U+3042)

// Katakana with a hiragana twin are written as hiragana; ヷ to ヺ and ー have none and stay.
function hiragana(text: string): string {
  let out = "";
  for (let k = 0; k < text.length; k++) {
    const code = text.charCodeAt(k);
    const twin =
      (code >= KATAKANA_FIRST && code <= KATAKANA_LAST) ||
      (code >= KATAKANA_ITERATION_FIRST && code <= KATAKANA_ITERATION_LAST);
    out += twin ? String.fromCharCode(code - KANA_DISTANCE) : text.charAt(k);
  }
  return out;
}

// Upper then lower case gives the full case folding for the cases titles meet: ß and ẞ become
// ss, Σ becomes σ. Lower case writes a word's last sigma as ς, which would then differ with
// where the word ends; every sigma is written σ.
const fold = (text: string): string => hiragana(text.normalize("NFKC").toUpperCase().toLowerCase()).replace(/ς/g, "σ");

// Printable ASCII needs case folding only, and most titles of a mixed list are close to it.
const PLAIN = /^[\x20-\x7e]*$/;

// A character as folding sees it: a code point with what attaches to it, so that nothing that
// composes with it or joins it (accents, half-width voicing marks, Hangul vowels and finals,
// emoji modifiers and joined emoji) is folded apart from it.
const CLUSTER = /[^](?:[\p{M}\uFF9E\uFF9F\u1160-\u11FF\p{Emoji_Modifier}]|\u200D[^]?)*/gu;

/** The text as search compares it. */
export const foldText = (text: string): string => (PLAIN.test(text) ? text.toLowerCase() : fold(text));

/** The query as search looks for it: folded, without spaces around it (a full-width space folds to a space). */
export const foldQuery = (query: string): string => foldText(query).trim();

/** Where a match lies in the original title, in UTF-16 code units (the unit of caret offsets). */
export interface TitleRange {
  start: number;
  end: number;
}

/**
 * The first place where the folded query occurs in the title, as a range of the original
 * title; undefined when it does not occur or the query is blank. A match that begins or ends
 * inside a folded character (the "i" of ﬁ) takes in the whole original character.
 */
export function findInTitle(title: string, query: string): TitleRange | undefined {
  const wanted = foldQuery(query);
  if (wanted === "") return undefined;
  if (PLAIN.test(title)) {
    const at = title.toLowerCase().indexOf(wanted);
    return at < 0 ? undefined : { start: at, end: at + wanted.length };
  }
  // For each folded code unit, the original character it came from.
  const starts: number[] = [];
  const ends: number[] = [];
  let folded = "";
  for (const { 0: character, index } of title.matchAll(CLUSTER)) {
    const part = fold(character);
    folded += part;
    for (let k = 0; k < part.length; k++) {
      starts.push(index);
      ends.push(index + character.length);
    }
  }
  const at = folded.indexOf(wanted);
  if (at < 0) return undefined;
  return { start: starts[at] as number, end: ends[at + wanted.length - 1] as number };
}
