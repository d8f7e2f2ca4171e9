// The task list in the real window: an outline before (with "|" for the caret), the keys or
// clicks, and the outline after, checked on the screen and, once written, in nubo.db.
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { launchApp, quitLaunchedApps, type RunningApp } from "./harness/app";
import { type KeySender, webDriverKeys, xKeys } from "./harness/keys";
import { readScreen, screenOf, seedOutline, settledDatabase, databaseOf } from "./harness/outline";
import { waitFor } from "./harness/processes";
import { clickInList } from "./harness/taskListClicks";

interface Case {
  name: string;
  before: string;
  /** Key names, text to type, or "click <label>" / "click <label> on <row title>". */
  steps: string[];
  after: string;
}

const KEY_CASES: Case[] = [
  // Enter
  { name: "Enter at the end adds an empty row below at the same depth", before: "- a\n  - bc|\n  - d", steps: ["Enter"], after: "- a\n  - bc\n  - |\n  - d" },
  { name: "Enter in the middle splits the title", before: "- ab|cd", steps: ["Enter"], after: "- ab\n- |cd" },
  { name: "Enter at the start moves the whole title down", before: "- |abc", steps: ["Enter"], after: "- \n- |abc" },
  { name: "Enter on an expanded task hands its children to the new row", before: "- a|\n  - b", steps: ["Enter"], after: "- a\n- |\n  - b" },
  { name: "Enter on a collapsed task adds the row after its children", before: "- a| [collapsed]\n  - b", steps: ["Enter"], after: "- a [collapsed]\n  - b\n- |" },
  // Backspace
  { name: "Backspace at the start joins onto the row above, caret at the join", before: "- ab\n- |cd", steps: ["Backspace"], after: "- ab|cd" },
  { name: "Backspace at the start of the first row changes nothing", before: "- |ab\n- cd", steps: ["Backspace"], after: "- |ab\n- cd" },
  { name: "Backspace inside a title edits it", before: "- ab|c", steps: ["Backspace"], after: "- a|c" },
  { name: "Backspace joins a task with children and keeps them", before: "- a\n- |b\n  - c", steps: ["Backspace"], after: "- a|b\n  - c" },
  { name: "Backspace under a collapsed row is refused for a task with children", before: "- a [collapsed]\n  - x\n- |b\n  - c", steps: ["Backspace"], after: "- a [collapsed]\n  - x\n- |b\n  - c" },
  { name: "Backspace on a child joins onto its parent", before: "- ab\n  - |cd", steps: ["Backspace"], after: "- ab|cd" },
  // Delete
  { name: "Delete at the end pulls the row below up, caret at the join", before: "- ab|\n- cd", steps: ["Delete"], after: "- ab|cd" },
  { name: "Delete at the end of the last row changes nothing", before: "- a\n- b|", steps: ["Delete"], after: "- a\n- b|" },
  { name: "Delete inside a title edits it", before: "- a|bc", steps: ["Delete"], after: "- a|c" },
  // Shift+Delete
  { name: "Shift+Delete removes the row, caret to the start of the row below", before: "- a\n- b|c\n- d", steps: ["Shift+Delete"], after: "- a\n- |d" },
  { name: "Shift+Delete on the last row puts the caret at the end of the row above", before: "- a\n- b|c", steps: ["Shift+Delete"], after: "- a|" },
  { name: "Shift+Delete on the first row only clears it", before: "- a|b\n- c", steps: ["Shift+Delete"], after: "- |\n- c" },
  // Arrows
  { name: "ArrowDown from depth 2 offset 3 onto depth 1 lands at offset 7", before: "- r\n  - p\n    - abc|def\n  - 0123456789", steps: ["ArrowDown"], after: "- r\n  - p\n    - abcdef\n  - 0123456|789" },
  { name: "ArrowDown onto a shorter title lands at its end", before: "- r\n  - p\n    - abc|def\n  - xy", steps: ["ArrowDown"], after: "- r\n  - p\n    - abcdef\n  - xy|" },
  { name: "ArrowUp from depth 1 onto depth 2 moves 4 to the left", before: "- r\n  - p\n    - abcdefgh\n  - 0123456|789", steps: ["ArrowUp"], after: "- r\n  - p\n    - abc|defgh\n  - 0123456789" },
  { name: "ArrowDown counts UTF-16 code units", before: "- 😀ab|\n- 0123456", steps: ["ArrowDown"], after: "- 😀ab\n- 0123|456" },
  { name: "ArrowUp in the first row goes to its start", before: "- ab|c\n- d", steps: ["ArrowUp"], after: "- |abc\n- d" },
  { name: "ArrowDown in the last row goes to its end", before: "- a\n- b|c", steps: ["ArrowDown"], after: "- a\n- bc|" },
  { name: "ArrowUp skips the children of a collapsed row", before: "- a [collapsed]\n  - x\n- |b", steps: ["ArrowUp"], after: "- |a [collapsed]\n  - x\n- b" },
  { name: "ArrowLeft at the start goes to the end of the row above", before: "- ab\n- |cd", steps: ["ArrowLeft"], after: "- ab|\n- cd" },
  { name: "ArrowRight at the end goes to the start of the row below", before: "- ab|\n- cd", steps: ["ArrowRight"], after: "- ab\n- |cd" },
  { name: "ArrowLeft and ArrowRight inside a title move the caret", before: "- ab|c", steps: ["ArrowLeft", "ArrowLeft", "ArrowRight"], after: "- a|bc" },
  // Tab, Shift+Tab
  { name: "Tab makes the row a child of the row above", before: "- a\n- b|c", steps: ["Tab"], after: "- a\n  - b|c" },
  { name: "Tab on a first child changes nothing", before: "- a\n  - b|", steps: ["Tab"], after: "- a\n  - b|" },
  { name: "Tab under a collapsed sibling changes nothing", before: "- a [collapsed]\n  - x\n- b|", steps: ["Tab"], after: "- a [collapsed]\n  - x\n- b|" },
  { name: "Shift+Tab outdents and adopts the later siblings", before: "- a\n  - b|\n  - c", steps: ["Shift+Tab"], after: "- a\n- b|\n  - c" },
  // Moves
  { name: "Alt+ArrowUp moves the block above its previous sibling", before: "- a\n- b|\n  - c", steps: ["Alt+ArrowUp"], after: "- b|\n  - c\n- a" },
  { name: "Alt+ArrowDown moves the row below its next sibling, keeping the caret", before: "- a|x\n- b\n  - c", steps: ["Alt+ArrowDown"], after: "- b\n  - c\n- a|x" },
  { name: "Alt+ArrowUp of a first child makes it the last child of the uncle", before: "- a\n  - x\n- b\n  - c|", steps: ["Alt+ArrowUp"], after: "- a\n  - x\n  - c|\n- b" },
  // Copies
  { name: "Alt+Shift+ArrowUp copies the title above, caret in the copy", before: "- a\n- bc|d [done today]", steps: ["Alt+Shift+ArrowUp"], after: "- a\n- bc|d\n- bcd [done today]" },
  { name: "Alt+Shift+ArrowDown copies below; the copy takes over the children", before: "- ab|c [today]\n  - x", steps: ["Alt+Shift+ArrowDown"], after: "- abc [today]\n- ab|c\n  - x" },
  // Marks
  { name: "Ctrl+T marks the task for today and back", before: "- a|", steps: ["Ctrl+T", "Ctrl+T", "Ctrl+T"], after: "- a| [today]" },
  { name: "Alt+Enter marks the task done and back", before: "- a|\n- b [done]", steps: ["Alt+Enter", "ArrowDown", "Alt+Enter"], after: "- a [done]\n- b|" },
  { name: "Ctrl+Enter neither splits nor breaks the line", before: "- a|b", steps: ["Ctrl+Enter"], after: "- a|b" },
  // Typing
  { name: "typed text is stored at once", before: "- a|\n- b", steps: ["xyz"], after: "- axyz|\n- b" },
  { name: "a sequence of edits across rows", before: "- Inbox|", steps: ["Enter", "Tab", "Milk", "Enter", "Bread", "Shift+Tab", "ArrowUp", "Ctrl+T"], after: "- Inbox\n  - M|ilk [today]\n- Bread" },
];

const CLICK_CASES: Case[] = [
  { name: "the bar's todayに絞る hides what has nothing to do with today", before: "- a|\n- b\n  - c [today]\n- d", steps: ["click todayに絞る"], after: "- a| [hidden]\n- b\n  - c [today]\n- d [hidden]" },
  { name: "the bar's 完了を隠す hides done top-level tasks", before: "- a [done]\n- b|\n  - c [done]", steps: ["click 完了を隠す"], after: "- a [done hidden]\n- b|\n  - c [done]" },
  { name: "the bar's 非表示のタスクを表示 shows hidden top-level tasks", before: "- a [hidden]\n- b|", steps: ["click 非表示のタスクを表示"], after: "- a\n- b|" },
  { name: "the row's 完了を隠す hides its done children, caret stays", before: "- a|\n  - b [done]\n  - c", steps: ["click 完了を隠す on a"], after: "- a|\n  - b [done hidden]\n  - c" },
  { name: "the row's todayに絞る narrows its descendants", before: "- a\n  - b\n  - c [today]", steps: ["click todayに絞る on a"], after: "- a\n  - b [hidden]\n  - c [today]" },
  { name: "the row's 子を表示 shows every hidden child", before: "- a\n  - b [hidden]\n  - c [hidden]", steps: ["click 子を表示 on a"], after: "- a\n  - b\n  - c" },
  { name: "the chevron collapses and expands, caret stays", before: "- a\n  - b\n- c|", steps: ["click 折り畳み on a", "click 展開 on a", "click 折り畳み on a"], after: "- a [collapsed]\n  - b\n- c|" },
  { name: "a hidden-children marker shows them", before: "- a\n  - b [hidden]\n- c", steps: ["click 非表示のタスク 1 件 on a"], after: "- a\n  - b\n- c" },
  { name: "the top-level marker shows hidden top-level tasks", before: "- a\n- b [hidden]", steps: ["click 非表示のタスク 1 件"], after: "- a\n- b" },
];

async function runCase(app: RunningApp, keys: KeySender, testCase: Case): Promise<void> {
  await seedOutline(app, testCase.before);
  for (const step of testCase.steps) {
    const click = /^click (.+?)(?: on (.+))?$/.exec(step);
    if (click === null) await keys([step]);
    else await clickInList(app.driver, click[1] ?? "", click[2]);
  }
  expect(await readScreen(app.driver)).toBe(screenOf(testCase.after));
  expect(await settledDatabase(app, testCase.after)).toBe(databaseOf(testCase.after));
}

async function launchWithList(): Promise<RunningApp> {
  const app = await launchApp();
  // The first start creates nubo.db with its sample tasks; the cases replace them.
  await waitFor("the sample tasks", async () => ((await readScreen(app.driver)) !== "" ? true : undefined));
  return app;
}

describe.each([
  ["WebDriver", webDriverKeys],
  ["a real X keyboard (xdotool)", xKeys],
])("keys through %s", (_, sender) => {
  let app: RunningApp;
  let keys: KeySender;
  beforeAll(async () => {
    app = await launchWithList();
    keys = sender(app.driver);
  });
  afterAll(quitLaunchedApps);

  it.each(KEY_CASES)("$name", async (testCase) => {
    await runCase(app, keys, testCase);
  });
});

describe("buttons and markers", () => {
  let app: RunningApp;
  beforeAll(async () => {
    app = await launchWithList();
  });
  afterAll(quitLaunchedApps);

  it.each(CLICK_CASES)("$name", async (testCase) => {
    await runCase(app, webDriverKeys(app.driver), testCase);
  });
});
