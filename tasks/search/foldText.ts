// Search sees through the ways one text can be typed: full-width and half-width forms and
// compatibility characters (NFKC: ＡＢＣ, ｶﾞ, ﬁ, ㍻), upper and lower case (including ß and
// final sigma), katakana and hiragana, and composed or decomposed accents. Each user-perceived
// character (grapheme cluster) is folded on its own, so every folded character can be traced
// back to the characters of the original title it came from, even where folding changes the
// length (ｶﾞ is two code units and folds to one; ﬁ is one and folds to two).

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
// ss, ς and Σ become σ.
const foldCluster = (cluster: string): string => hiragana(cluster.normalize("NFKC").toUpperCase().toLowerCase());

// Printable ASCII needs case folding only, and most titles of a mixed list are close to it.
const PLAIN = /^[\x20-\x7e]*$/;

let graphemes: Intl.Segmenter | undefined;
const clustersOf = (text: string) => (graphemes ??= new Intl.Segmenter(undefined, { granularity: "grapheme" })).segment(text);

/** The text as search compares it. */
export function foldText(text: string): string {
  if (PLAIN.test(text)) return text.toLowerCase();
  let folded = "";
  for (const { segment } of clustersOf(text)) folded += foldCluster(segment);
  return folded;
}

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
  // For each folded code unit, the original cluster it came from.
  const starts: number[] = [];
  const ends: number[] = [];
  let folded = "";
  if (PLAIN.test(title)) {
    folded = title.toLowerCase();
    for (let k = 0; k < title.length; k++) {
      starts.push(k);
      ends.push(k + 1);
    }
  } else {
    for (const { segment, index } of clustersOf(title)) {
      const part = foldCluster(segment);
      folded += part;
      for (let k = 0; k < part.length; k++) {
        starts.push(index);
        ends.push(index + segment.length);
      }
    }
  }
  const at = folded.indexOf(wanted);
  if (at < 0) return undefined;
  return { start: starts[at] as number, end: ends[at + wanted.length - 1] as number };
}
