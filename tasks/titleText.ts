// Titles are edited and cut by UTF-16 offsets, the unit in which the view reads the caret; a
// character the user sees may span several units (an emoji's surrogate pair, a letter with its
// combining marks, a flag). These helpers keep every cut on a character's edge.

let segmenter: Intl.Segmenter | undefined;

function graphemes(): Intl.Segmenter {
  segmenter ??= new Intl.Segmenter(undefined, { granularity: "grapheme" });
  return segmenter;
}

// In printable ASCII every unit is a character of its own.
const BEYOND_ASCII = /[^\x20-\x7e]/;

/** The nearest character edge at or before `offset`, with `offset` clipped to the title. */
export function characterBoundary(title: string, offset: number): number {
  const clipped = Math.max(0, Math.min(title.length, Number.isNaN(offset) ? 0 : offset));
  if (clipped === 0 || clipped === title.length || !BEYOND_ASCII.test(title)) return Math.trunc(clipped);
  let edge = 0;
  for (const { index } of graphemes().segment(title)) {
    if (index > clipped) break;
    edge = index;
  }
  return edge;
}

/** The title before and from `offset`, cut at the character edge at or before it. */
export function splitTitle(title: string, offset: number): [before: string, after: string] {
  const at = characterBoundary(title, offset);
  return [title.slice(0, at), title.slice(at)];
}

const LONE_SURROGATE = /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g;

/**
 * The title with every lone surrogate replaced by U+FFFD, as the database will store it (the
 * bridge reads such a unit so). The length stays, so caret offsets into the title stay valid.
 */
export function wellFormedTitle(title: string): string {
  return title.replace(LONE_SURROGATE, "\ufffd");
}
