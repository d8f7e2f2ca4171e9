import { describe, expect, it } from "vitest";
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
