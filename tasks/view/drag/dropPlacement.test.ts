import { describe, expect, it } from "vitest";
import { applyToOutline, UNCHANGED } from "../../testing/apply";
import { outline } from "../../testing/outline";
import { visibleTasks } from "../../tree";
import { dropPlace } from "./dropPlacement";

// Rows: 0 A, 1 A1, 2 A1a, 3 A2, 4 B (collapsed), then gap 5 after the last row.
const tree = `
  A a0
    A1 a0
      A1a a0
    A2 a1
  B a1 collapsed
    B1 a0
`;

// From a gap and a wanted depth to the parent and order key the drop gives: the whole rule,
// checked on the outline the drop leaves behind.
describe("drop place", () => {
  it.each<{ name: string; task: string; gap: number; depth: number; after: string; zoomed?: boolean }>([
    {
      name: "between siblings at their depth",
      task: "A2",
      gap: 1,
      depth: 1,
      after: "A a0\n  A2 Zz\n  A1 a0\n    A1a a0\nB a1 collapsed\n  B1 a0",
    },
    {
      name: "the pointer further right makes it a child of the row above",
      task: "A2",
      gap: 3,
      depth: 3,
      after: "A a0\n  A1 a0\n    A1a a0\n      A2 a0\nB a1 collapsed\n  B1 a0",
    },
    {
      name: "the pointer further left at a branch's end outdents to the chosen level",
      task: "A1a",
      gap: 4,
      depth: 0,
      after: "A a0\n  A1 a0\n  A2 a1\nA1a a0V\nB a1 collapsed\n  B1 a0",
    },
    {
      name: "a depth beyond the row above is clamped to one level under it",
      task: "B",
      gap: 1,
      depth: 5,
      after: "A a0\n  B Zz collapsed\n    B1 a0\n  A1 a0\n    A1a a0\n  A2 a1",
    },
    {
      name: "a row with a child below the gap forces the child's depth",
      task: "A2",
      gap: 2,
      depth: 0,
      after: "A a0\n  A1 a0\n    A2 Zz\n    A1a a0\nB a1 collapsed\n  B1 a0",
    },
    {
      name: "below a collapsed row nothing lands among its hidden children",
      task: "A2",
      gap: 5,
      depth: 2,
      after: "A a0\n  A1 a0\n    A1a a0\nB a1 collapsed\n  B1 a0\nA2 a2",
    },
    { name: "onto its own block is refused", task: "A1", gap: 2, depth: 2, after: UNCHANGED },
    { name: "just after its own block is refused", task: "A1", gap: 3, depth: 3, after: UNCHANGED },
    { name: "at its own place and depth changes nothing", task: "A2", gap: 4, depth: 1, after: UNCHANGED },
    { name: "inside a zoom, nothing lands above the zoomed task", task: "A2", gap: 0, depth: 0, zoomed: true, after: UNCHANGED },
    {
      name: "inside a zoom, nothing lands beside the zoomed task",
      task: "A1a",
      gap: 4,
      depth: 0,
      zoomed: true,
      after: "A a0\n  A1 a0\n  A2 a1\n  A1a a2\nB a1 collapsed\n  B1 a0",
    },
  ])("$name", ({ task, gap, depth, zoomed = false, after }) => {
    const rows = visibleTasks(outline(tree));
    // Zoomed into A: its branch alone is shown.
    const shown = zoomed ? rows.slice(0, 4) : rows;
    const place = dropPlace(shown, task, gap, depth, zoomed ? { topDepth: 1, firstGap: 1 } : {});
    if (after === UNCHANGED) {
      expect(place).toBeUndefined();
      return;
    }
    expect(place).toBeDefined();
    if (place === undefined) return;
    const { taskId, parentId, afterId } = place;
    expect(applyToOutline(tree, { type: "dropRow", payload: { taskId, parentId, afterId } }).text).toBe(after);
  });

  it("reports the gap and depth the indicator is drawn at", () => {
    const rows = visibleTasks(outline(tree));
    expect(dropPlace(rows, "A2", 3, 7)).toMatchObject({ gap: 3, depth: 3, parentId: "A1a", afterId: null });
  });
});
