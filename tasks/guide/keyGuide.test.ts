import { describe, expect, it } from "vitest";

import { TITLE_KEYS } from "../view/titleKeys";
import { UNDO_KEYS } from "../view/undoKeys";
import { SEARCH_FIELD_KEYS } from "../search/searchKeys";
import { keyCaps, keyGuide, TITLE_WORDS } from "./keyGuide";

const guideKeys = (heading?: string) =>
  keyGuide()
    .filter((section) => heading === undefined || section.heading === heading)
    .flatMap((section) => section.lines.flatMap((line) => line.keys));

describe("keyGuide", () => {
  it("lists every key the list, undo and search bind, and the zoom and guide keys", () => {
    const listed = guideKeys();
    const bound = [...Object.keys(TITLE_KEYS), ...Object.keys(UNDO_KEYS), "Ctrl+F", ...Object.keys(SEARCH_FIELD_KEYS)];
    for (const key of [...bound, "Alt+ArrowRight", "Alt+ArrowLeft", "F1", "Ctrl+/"]) expect(listed).toContain(key);
  });

  it("keeps no words for a list key that is no longer bound", () => {
    expect(Object.keys(TITLE_WORDS).filter((key) => !(key in TITLE_KEYS))).toEqual([]);
  });

  it("refuses a bound key that has no words, rather than leave it out", () => {
    expect(() => keyGuide([{ bound: ["Ctrl+Q"], words: {} }])).toThrow("no words for Ctrl+Q");
  });

  it("groups keys by section in a fixed order and puts keys with the same words on one line", () => {
    const sections = keyGuide();
    expect(sections.map((section) => section.heading)).toEqual(["編集", "カーソル移動", "タイマー", "元に戻す", "検索", "ズーム", "キーボード操作"]);
    expect(sections.find((section) => section.heading === "元に戻す")?.lines).toEqual([
      { keys: ["Ctrl+Z"], label: "元に戻す" },
      { keys: ["Ctrl+Shift+Z", "Ctrl+Y"], label: "やり直す" },
    ]);
    expect(guideKeys("タイマー")).toEqual(["Ctrl+Enter"]);
  });
});

describe("keyCaps", () => {
  it.each([
    ["Enter", ["Enter"]],
    ["Alt+Shift+ArrowUp", ["Alt", "Shift", "↑"]],
    ["Ctrl+/", ["Ctrl", "/"]],
    ["Escape", ["Esc"]],
  ])("%s", (key, caps) => {
    expect(keyCaps(key)).toEqual(caps);
  });
});
