// A title can change under the user's hands: another device's edit arrives while the title is
// being typed in. These helpers see each change as one replaced stretch (what lies between the
// common start and the common end of the two texts), so the caret and the user's own text can
// be carried across it.

import { characterBoundary } from "./titleText";

interface Replacement {
  start: number;
  /** End of the replaced stretch in the old text. */
  oldEnd: number;
  inserted: string;
}

function replacement(before: string, after: string): Replacement {
  const limit = Math.min(before.length, after.length);
  let start = 0;
  while (start < limit && before[start] === after[start]) start++;
  let common = 0;
  while (common < limit - start && before[before.length - 1 - common] === after[after.length - 1 - common]) common++;
  return { start, oldEnd: before.length - common, inserted: after.slice(start, after.length - common) };
}

/**
 * Where a caret at `caret` in `before` belongs in `after`: text before the change keeps it,
 * text after the change carries it along, and a caret inside the replaced stretch goes to the
 * stretch's end.
 */
export function carryCaret(before: string, after: string, caret: number): number {
  const change = replacement(before, after);
  if (caret <= change.start) return characterBoundary(after, caret);
  if (caret >= change.oldEnd) return characterBoundary(after, caret + after.length - before.length);
  return change.start + change.inserted.length;
}

/**
 * Both edits of `base`, when they touch separate stretches; where they overlap, `mine` (what the
 * user typed here) is kept as it is.
 */
export function joinTitleEdits(base: string, mine: string, theirs: string): string {
  const own = replacement(base, mine);
  const other = replacement(base, theirs);
  let first: Replacement, second: Replacement;
  if (own.oldEnd <= other.start) [first, second] = [own, other];
  else if (other.oldEnd <= own.start) [first, second] = [other, own];
  else return mine;
  return base.slice(0, first.start) + first.inserted + base.slice(first.oldEnd, second.start) + second.inserted + base.slice(second.oldEnd);
}
