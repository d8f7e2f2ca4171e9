// The search's own share of a keystroke at 10,000 tasks, without the window: the scan of the
// folded titles (or of the previous matches) with the paths of the first 50 results, the marking
// of those 50, and the folding of every title that opening the field does once.
import { bench, describe } from "vitest";

import { outline } from "../testing/outline";
import { findInTitle, foldText } from "./foldText";
import { createTaskSearch } from "./searchTasks";

const TASKS = 10_000;
// Ten top-level tasks, every task with up to ten children, titles in Japanese with a number.
const lines: string[] = [];
const children = new Map<number, number[]>();
for (let k = 10; k < TASKS; k++) children.set(Math.floor(k / 10) - 1, [...(children.get(Math.floor(k / 10) - 1) ?? []), k]);
const emit = (k: number, depth: number) => {
  lines.push(`${"  ".repeat(depth)}"タスク ${k} の作業メモ" k${String(k).padStart(5, "0")}`);
  for (const child of children.get(k) ?? []) emit(child, depth + 1);
};
for (let k = 0; k < 10; k++) emit(k, 0);
const list = outline(lines.join("\n"));
const search = createTaskSearch();
search.prepare(list);

describe(`search over ${TASKS} tasks`, () => {
  // A query that does not extend the one before scans every title; two such keystrokes in turn.
  bench("2 keystrokes, each scanning every title: words in every title (50 listed, 10,000 counted)", () => {
    search.search(list, "作業メモ", 50);
    search.search(list, "タスク", 50);
  });
  // Each key after the first extends the query, so it looks only among the previous matches.
  bench("typing a narrowing word, 4 keystrokes: 9, 98, 987, 9876 (1,000 → 1 matches)", () => {
    for (const query of ["9", "98", "987", "9876"]) search.search(list, query, 50);
  });
  bench("marking the 50 listed results", () => {
    for (const { task } of search.search(list, "作業", 50).results) findInTitle(task.title, "作業");
  });
  bench("opening the field: folding every title", () => {
    for (const task of list) foldText(task.title);
  });
});
