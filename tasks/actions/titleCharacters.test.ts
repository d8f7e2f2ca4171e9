import fc from "fast-check";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Task, TaskList } from "../task";
import { randomAction, randomTree } from "../testing/arbitraries";
import { outline } from "../testing/outline";
import { refreshDerived, visibleTasks } from "../tree";
import { type TaskAction, applyAction } from "./applyAction";

beforeEach(() => {
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});
afterEach(() => {
  vi.restoreAllMocks();
});

const LONE_SURROGATE = /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/;

function apply(list: TaskList, action: TaskAction): TaskList {
  return refreshDerived(applyAction(list, visibleTasks(list), action));
}

const titleOf = (list: TaskList, id: string) => list.find((task) => task.id === id)?.title;

describe("splitting a title at the caret", () => {
  it.each<{ name: string; title: string; at: number; kept: string; added: string }>([
    { name: "between two kanji", title: "漢字", at: 1, kept: "漢", added: "字" },
    { name: "inside an emoji: the emoji goes down whole", title: "a😀b", at: 2, kept: "a", added: "😀b" },
    { name: "before a combining accent", title: "cafe\u0301!", at: 4, kept: "caf", added: "e\u0301!" },
    { name: "inside a flag", title: "旗🇯🇵", at: 3, kept: "旗", added: "🇯🇵" },
    { name: "at the very start", title: "😀", at: 0, kept: "", added: "😀" },
  ])("$name", ({ title, at, kept, added }) => {
    const list = outline("A a0");
    const target = (list[0] as Task).id;
    const split = apply(list, {
      type: "splitRow",
      payload: { targetId: target, updatedTitle: title.slice(0, at), addedTitle: title.slice(at), direction: "after" },
    });
    expect(split.map((task) => task.title)).toEqual([kept, added]);
  });

  it("writes a lone surrogate a view hands over as U+FFFD, as the database will hold it", () => {
    const list = outline("A a0");
    const target = (list[0] as Task).id;
    const retitled = apply(list, { type: "updateTitle", payload: { taskId: target, newTitle: "x\ud83d" } });
    expect(titleOf(retitled, target)).toBe("x\ufffd");
    const added = apply(list, { type: "addRow", payload: { targetId: target, title: "\ude00", direction: "after" } });
    expect(added[1]?.title).toBe("\ufffd");
  });
});

// Titles of emoji (pairs, joined sequences, flags, skin tones), combining marks and CJK text,
// edited the way the view edits them: cut at any offset, typed into at any offset, joined.
const pieces = fc.constantFrom("😀", "👨‍👩‍👧", "🇯🇵", "👍🏽", "e\u0301", "が\u3099", "漢字", "かな", "a", " ");
const someTitle = fc.array(pieces, { maxLength: 6 }).map((parts) => parts.join(""));

const titleEdit = fc
  .record({ kind: fc.constantFrom("split", "type", "join", "copy"), pick: fc.nat(), at: fc.nat(), text: someTitle })
  .map(({ kind, pick, at, text }) => (list: TaskList): TaskAction => {
    const visible = visibleTasks(list);
    const candidates = visible.length > 0 ? visible : list;
    const task = candidates[pick % candidates.length] as Task;
    const offset = at % (task.title.length + 1);
    const [before, after] = [task.title.slice(0, offset), task.title.slice(offset)];
    switch (kind) {
      case "split":
        return {
          type: "splitRow",
          payload: { targetId: task.id, updatedTitle: before, addedTitle: after, direction: "after" },
        };
      case "type":
        return { type: "updateTitle", payload: { taskId: task.id, newTitle: before + text + after } };
      case "join":
        return { type: "deleteRow", payload: { taskId: task.id, direction: at % 2 === 0 ? "before" : "after" } };
      default:
        return { type: "addRow", payload: { targetId: task.id, title: text, direction: "before" } };
    }
  });

describe("titles of emoji, combining marks and CJK text under any dispatches", () => {
  it("never hold a lone surrogate, and a split keeps every unit of the title", () => {
    fc.assert(
      fc.property(
        randomTree,
        fc.array(someTitle, { minLength: 25, maxLength: 25 }),
        fc.array(fc.oneof(titleEdit, titleEdit, randomAction), { minLength: 5, maxLength: 40 }),
        (tree, titles, actions) => {
          let list: TaskList = tree.map((task, k) => ({ ...task, title: titles[k] ?? "" }));
          for (const makeAction of actions) {
            const action = makeAction(list);
            const next = apply(list, action);
            for (const task of next) expect(task.title).not.toMatch(LONE_SURROGATE);
            if (action.type === "splitRow" && next !== list) {
              const { targetId, updatedTitle, addedTitle } = action.payload;
              const kept = titleOf(next, targetId) ?? "";
              const added = next.find((task) => !list.some((old) => old.id === task.id))?.title ?? "";
              expect(kept + added).toBe(updatedTitle + addedTitle);
            }
            list = next;
          }
        },
      ),
      { numRuns: 150 },
    );
  }, 60_000);
});
