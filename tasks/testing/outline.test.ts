import { describe, expect, it } from "vitest";
import { parseOutline, printOutline } from "./outline";

// The notation is the oracle of the task list's cases in the real window: a line must come back
// from parse and print as it was written, and mean what it says.
describe("the outline notation", () => {
  it.each([
    ["a title, a key and flags", "A a0 done today", { depth: 0, title: "A", key: "a0", flags: ["done", "today"] }],
    ["flags without a key", "P\n  a collapsed hidden", { depth: 1, title: "a", flags: ["collapsed", "hidden"] }],
    ["a quoted title with spaces and the caret", 'P\n  Q\n    "row 3|0" today', { depth: 2, title: "row 30", flags: ["today"], caret: 5 }],
    ["an empty title", '""', { depth: 0, title: "", flags: [] }],
    ["an empty title holding the caret", "|", { depth: 0, title: "", flags: [], caret: 0 }],
    ["a title with brackets and signs", "Milk@[1]", { depth: 0, title: "Milk@[1]", flags: [] }],
  ])("reads and writes back %s", (_, text, last) => {
    expect(parseOutline(text).at(-1)).toEqual(last);
    expect(printOutline(parseOutline(text))).toBe(text);
  });

  it("writes a marker of hidden tasks at its depth", () => {
    expect(printOutline([{ depth: 1, hiddenCount: 3 }, { depth: 0, hiddenCount: 1 }])).toBe("  … 3\n… 1");
  });

  it.each([
    ["a title with spaces left unquoted", "row 0", "not a key: 0"],
    ["an unknown flag", "A a0 urgent", "unknown flag urgent"],
  ])("refuses %s", (_, line, message) => {
    expect(() => parseOutline(line)).toThrow(message);
  });
});
