import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { randomTree } from "../testing/arbitraries";
import { outline } from "../testing/outline";
import { visibleTasks } from "../tree";
import { treePositions } from "./treePositions";

describe("tree positions", () => {
  it.each<{ name: string; tree: string; places: string }>([
    { name: "siblings counted per parent, across deeper rows", tree: "A\n  A1\n    x\n  A2\nB\nC\n  C1", places: "1/3 1/2 1/1 2/2 2/3 3/3 1/1" },
    { name: "hidden siblings are not counted", tree: "A\nH hidden\nB", places: "1/2 2/2" },
    { name: "a zoomed branch starts at its own depth", tree: "P\n  Z\n    Z1\n    Z2", places: "1/1 1/1 1/2 2/2" },
  ])("$name", ({ tree, places }) => {
    const { posInSet, setSize } = treePositions(visibleTasks(outline(tree)));
    expect(Array.from(posInSet, (p, k) => `${String(p)}/${String(setSize[k])}`).join(" ")).toBe(places);
  });
});

// The places by their definition: the siblings are the rows at the same level that no shallower
// row separates from the row.
function placesByDefinition(levels: readonly number[]): string {
  const separated = (from: number, to: number, level: number) => levels.slice(from, to).some((l) => l < level);
  return levels
    .map((level, k) => {
      const siblings = levels.flatMap((l, j) => (l === level && !separated(Math.min(j, k) + 1, Math.max(j, k), level) ? [j] : []));
      return `${String(siblings.indexOf(k) + 1)}/${String(siblings.length)}`;
    })
    .join(" ");
}

it("gives every shown row of any tree, whole or zoomed into a branch, the place its definition gives", () => {
  fc.assert(
    fc.property(randomTree, fc.nat(), (tree, pick) => {
      const shown = visibleTasks(tree);
      // A zoomed branch: a row and the shown rows below it.
      const at = pick % Math.max(shown.length, 1);
      const depth = shown[at]?.depth ?? 0;
      let end = at + 1;
      while (end < shown.length && (shown[end]?.depth ?? 0) > depth) end++;
      const zoomed = shown.slice(at, end);
      for (const rows of [shown, zoomed]) {
        const { posInSet, setSize } = treePositions(rows);
        const base = rows[0]?.depth ?? 0;
        expect(Array.from(posInSet, (p, k) => `${String(p)}/${String(setSize[k])}`).join(" ")).toBe(
          placesByDefinition(rows.map((task) => Math.max(0, task.depth - base))),
        );
      }
    }),
    { numRuns: 300 },
  );
});
