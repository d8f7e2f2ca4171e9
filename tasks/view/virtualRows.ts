// The arithmetic of a list that puts only the rows near the viewport into the page: where each row
// starts, which rows the viewport and its margin cover, and the runs of rows to draw with the gaps
// between them (the gaps are drawn as empty blocks of the rows' height).
import { changedWindow } from "../changedWindow";

/** Where each row starts: entry k is the sum of the heights of rows 0 to k − 1; the last entry is the total. */
export function rowOffsets(heights: readonly number[]): number[] {
  const offsets = new Array<number>(heights.length + 1);
  offsets[0] = 0;
  for (let k = 0; k < heights.length; k++) offsets[k + 1] = (offsets[k] ?? 0) + (heights[k] ?? 0);
  return offsets;
}

/**
 * The offsets of the rows `after`, from the offsets of the rows `before`: where a row is the very
 * same record as before, counted from either end, its height is the same, so only the stretch
 * in between is summed again and the rows past it move by what the stretch grew or shrank. A
 * key changes a few rows of a long list; summing every row's height again would cost it a pass
 * over the whole list.
 */
export function rowOffsetsAfter<Row>(before: readonly Row[], offsets: readonly number[], after: readonly Row[], height: (row: Row) => number): number[] {
  const { start, oldEnd } = changedWindow(before, after);
  const same = before.length - oldEnd;
  const next = offsets.slice(0, start + 1);
  for (let k = start; k < after.length - same; k++) next.push((next[k] ?? 0) + height(after[k] as Row));
  const shift = (next[after.length - same] ?? 0) - (offsets[before.length - same] ?? 0);
  for (let k = before.length - same + 1; k <= before.length; k++) next.push((offsets[k] ?? 0) + shift);
  return next;
}

/** The index of the row that covers position y (the last row for y at or past the end, 0 for an empty list). */
export function rowAt(offsets: readonly number[], y: number): number {
  const count = offsets.length - 1;
  let low = 0;
  let high = count - 1;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if ((offsets[middle] ?? 0) <= y) low = middle;
    else high = middle - 1;
  }
  return Math.max(0, low);
}

/** The rows from `start` up to, not including, `end`. */
export interface RowRun {
  start: number;
  end: number;
}

/** The rows that meet the band from `top − margin` to `top + height + margin`. */
export function coveredRows(offsets: readonly number[], top: number, height: number, margin: number): RowRun {
  const count = offsets.length - 1;
  if (count <= 0) return { start: 0, end: 0 };
  const start = rowAt(offsets, top - margin);
  const bottom = top + height + margin;
  const last = rowAt(offsets, bottom);
  // A row that starts exactly at the band's bottom edge is outside it.
  return { start, end: Math.max(start + 1, (offsets[last] ?? 0) < bottom ? last + 1 : last) };
}

/** The covered rows plus single extra rows (out-of-range ones dropped), as sorted runs that neither overlap nor touch. */
export function rowRuns(covered: RowRun, extra: readonly number[], count: number): RowRun[] {
  const runs = [covered, ...extra.map((index) => ({ start: index, end: index + 1 }))]
    .map((run) => ({ start: Math.max(0, run.start), end: Math.min(count, run.end) }))
    .filter((run) => run.start < run.end)
    .sort((a, b) => a.start - b.start);
  const merged: RowRun[] = [];
  for (const run of runs) {
    const last = merged[merged.length - 1];
    if (last !== undefined && run.start <= last.end) last.end = Math.max(last.end, run.end);
    else merged.push({ ...run });
  }
  return merged;
}

/** Whether two lists of runs draw the same rows. */
export function sameRuns(a: readonly RowRun[], b: readonly RowRun[]): boolean {
  return a.length === b.length && a.every((run, k) => run.start === b[k]?.start && run.end === b[k].end);
}
