// The task list in the real window: an outline before (with "|" for the caret), the keys or
// clicks, and the outline after, checked on the screen and, once written, in nubo.db.
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { By, type WebDriver } from "selenium-webdriver";

import { launchApp, quitLaunchedApps, type RunningApp } from "./harness/app";
import { focusWindow } from "./harness/display";
import { newUserFolders } from "./harness/folders";
import { select } from "./harness/hostCalls";
import { type KeySender, webDriverKeys, xKeys } from "./harness/keys";
import { putCaret, readScreen, screenOf, seedOutline, settledDatabase, databaseOf } from "./harness/outline";
import { inPage, waitForFrame } from "./harness/page";
import { waitFor } from "./harness/processes";
import { saveScreenshot } from "./harness/screenshot";
import { waitForListOnScreen } from "./harness/taskList";
import { clickInList } from "./harness/taskListClicks";
import { scrollToTask } from "./harness/taskListScroll";

interface Case {
  name: string;
  before: string;
  /** Key names, text to type, or "click <label>" / "click <label> on <row title>". */
  steps: string[];
  after: string;
}

const KEY_CASES: Case[] = [
  // Enter
  { name: "Enter at the end adds an empty row below at the same depth", before: "a\n  bc|\n  d", steps: ["Enter"], after: "a\n  bc\n  |\n  d" },
  { name: "Enter in the middle splits the title", before: "ab|cd", steps: ["Enter"], after: "ab\n|cd" },
  { name: "Enter at the start moves the whole title down", before: "|abc", steps: ["Enter"], after: '""\n|abc' },
  { name: "Enter on an expanded task hands its children to the new row", before: "a|\n  b", steps: ["Enter"], after: "a\n|\n  b" },
  { name: "Enter on a collapsed task adds the row after its children", before: "a| collapsed\n  b", steps: ["Enter"], after: "a collapsed\n  b\n|" },
  // Backspace
  { name: "Backspace at the start joins onto the row above, caret at the join", before: "ab\n|cd", steps: ["Backspace"], after: "ab|cd" },
  { name: "Backspace at the start of the first row changes nothing", before: "|ab\ncd", steps: ["Backspace"], after: "|ab\ncd" },
  { name: "Backspace inside a title edits it", before: "ab|c", steps: ["Backspace"], after: "a|c" },
  { name: "Backspace joins a task with children and keeps them", before: "a\n|b\n  c", steps: ["Backspace"], after: "a|b\n  c" },
  { name: "Backspace under a collapsed row is refused for a task with children", before: "a collapsed\n  x\n|b\n  c", steps: ["Backspace"], after: "a collapsed\n  x\n|b\n  c" },
  { name: "Backspace on a child joins onto its parent", before: "ab\n  |cd", steps: ["Backspace"], after: "ab|cd" },
  // Delete
  { name: "Delete at the end pulls the row below up, caret at the join", before: "ab|\ncd", steps: ["Delete"], after: "ab|cd" },
  { name: "Delete at the end of the last row changes nothing", before: "a\nb|", steps: ["Delete"], after: "a\nb|" },
  { name: "Delete inside a title edits it", before: "a|bc", steps: ["Delete"], after: "a|c" },
  // Shift+Delete
  { name: "Shift+Delete removes the row, caret to the start of the row below", before: "a\nb|c\nd", steps: ["Shift+Delete"], after: "a\n|d" },
  { name: "Shift+Delete on the last row puts the caret at the end of the row above", before: "a\nb|c", steps: ["Shift+Delete"], after: "a|" },
  { name: "Shift+Delete on the first row only clears it", before: "a|b\nc", steps: ["Shift+Delete"], after: "|\nc" },
  // Arrows
  { name: "ArrowDown from depth 2 offset 3 onto depth 1 lands at offset 7", before: "r\n  p\n    abc|def\n  0123456789", steps: ["ArrowDown"], after: "r\n  p\n    abcdef\n  0123456|789" },
  { name: "ArrowDown onto a shorter title lands at its end", before: "r\n  p\n    abc|def\n  xy", steps: ["ArrowDown"], after: "r\n  p\n    abcdef\n  xy|" },
  { name: "ArrowUp from depth 1 onto depth 2 moves 4 to the left", before: "r\n  p\n    abcdefgh\n  0123456|789", steps: ["ArrowUp"], after: "r\n  p\n    abc|defgh\n  0123456789" },
  { name: "ArrowDown counts UTF-16 code units", before: "😀ab|\n0123456", steps: ["ArrowDown"], after: "😀ab\n0123|456" },
  { name: "ArrowUp in the first row goes to its start", before: "ab|c\nd", steps: ["ArrowUp"], after: "|abc\nd" },
  { name: "ArrowDown in the last row goes to its end", before: "a\nb|c", steps: ["ArrowDown"], after: "a\nbc|" },
  { name: "ArrowUp skips the children of a collapsed row", before: "a collapsed\n  x\n|b", steps: ["ArrowUp"], after: "|a collapsed\n  x\nb" },
  { name: "ArrowLeft at the start goes to the end of the row above", before: "ab\n|cd", steps: ["ArrowLeft"], after: "ab|\ncd" },
  { name: "ArrowRight at the end goes to the start of the row below", before: "ab|\ncd", steps: ["ArrowRight"], after: "ab\n|cd" },
  { name: "ArrowLeft and ArrowRight inside a title move the caret", before: "ab|c", steps: ["ArrowLeft", "ArrowLeft", "ArrowRight"], after: "a|bc" },
  // Tab, Shift+Tab
  { name: "Tab makes the row a child of the row above", before: "a\nb|c", steps: ["Tab"], after: "a\n  b|c" },
  { name: "Tab on a first child changes nothing", before: "a\n  b|", steps: ["Tab"], after: "a\n  b|" },
  { name: "Tab under a collapsed sibling changes nothing", before: "a collapsed\n  x\nb|", steps: ["Tab"], after: "a collapsed\n  x\nb|" },
  { name: "Shift+Tab outdents and adopts the later siblings", before: "a\n  b|\n  c", steps: ["Shift+Tab"], after: "a\nb|\n  c" },
  // Moves
  { name: "Alt+ArrowUp moves the block above its previous sibling", before: "a\nb|\n  c", steps: ["Alt+ArrowUp"], after: "b|\n  c\na" },
  { name: "Alt+ArrowDown moves the row below its next sibling, keeping the caret", before: "a|x\nb\n  c", steps: ["Alt+ArrowDown"], after: "b\n  c\na|x" },
  { name: "Alt+ArrowUp of a first child makes it the last child of the uncle", before: "a\n  x\nb\n  c|", steps: ["Alt+ArrowUp"], after: "a\n  x\n  c|\nb" },
  // Copies
  { name: "Alt+Shift+ArrowUp copies the title above, caret in the copy", before: "a\nbc|d done today", steps: ["Alt+Shift+ArrowUp"], after: "a\nbc|d\nbcd done today" },
  { name: "Alt+Shift+ArrowDown copies below; the copy takes over the children", before: "ab|c today\n  x", steps: ["Alt+Shift+ArrowDown"], after: "abc today\nab|c\n  x" },
  // Marks
  { name: "Ctrl+T marks the task for today and back", before: "a|", steps: ["Ctrl+T", "Ctrl+T", "Ctrl+T"], after: "a| today" },
  { name: "Alt+Enter marks the task done and back", before: "a|\nb done", steps: ["Alt+Enter", "ArrowDown", "Alt+Enter"], after: "a done\nb|" },
  { name: "Ctrl+Enter neither splits nor breaks the line", before: "a|b", steps: ["Ctrl+Enter"], after: "a|b" },
  // Typing
  { name: "typed text is stored at once", before: "a|\nb", steps: ["xyz"], after: "axyz|\nb" },
  { name: "a sequence of edits across rows", before: "Inbox|", steps: ["Enter", "Tab", "Milk", "Enter", "Bread", "Shift+Tab", "ArrowUp", "Ctrl+T"], after: "Inbox\n  M|ilk today\nBread" },
];

const CLICK_CASES: Case[] = [
  { name: "the bar's todayに絞る hides what has nothing to do with today", before: "a|\nb\n  c today\nd", steps: ["click todayに絞る"], after: "a| hidden\nb\n  c today\nd hidden" },
  { name: "the bar's 完了を隠す hides done top-level tasks", before: "a done\nb|\n  c done", steps: ["click 完了を隠す"], after: "a done hidden\nb|\n  c done" },
  { name: "the bar's 非表示のタスクを表示 shows hidden top-level tasks", before: "a hidden\nb|", steps: ["click 非表示のタスクを表示"], after: "a\nb|" },
  { name: "the row's 完了を隠す hides its done children, caret stays", before: "a|\n  b done\n  c", steps: ["click 完了を隠す on a"], after: "a|\n  b done hidden\n  c" },
  { name: "the row's todayに絞る narrows its descendants", before: "a\n  b\n  c today", steps: ["click todayに絞る on a"], after: "a\n  b hidden\n  c today" },
  { name: "the row's 子を表示 shows every hidden child", before: "a\n  b hidden\n  c hidden", steps: ["click 子を表示 on a"], after: "a\n  b\n  c" },
  { name: "the chevron collapses and expands, caret stays", before: "a\n  b\nc|", steps: ["click 折り畳み on a", "click 展開 on a", "click 折り畳み on a"], after: "a collapsed\n  b\nc|" },
  { name: "a hidden-children marker shows them", before: "a\n  b hidden\nc", steps: ["click 非表示のタスク 1 件 on a"], after: "a\n  b\nc" },
  { name: "the top-level marker shows hidden top-level tasks", before: "a\nb hidden", steps: ["click 非表示のタスク 1 件"], after: "a\nb" },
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
  // Ctrl+Enter starts the task timer; a run left going would mark rows and refuse deletions
  // in the cases after this one.
  await inPage(app.driver, ({ stores }) => {
    if (stores.taskTimerStore.getState().isTaskStarted) stores.taskTimerStore.reset("not_done");
  });
}

async function launchWithList(folders = newUserFolders()): Promise<RunningApp> {
  const app = await launchApp({ folders });
  // The first start creates nubo.db with its sample tasks; the cases replace them.
  await waitForListOnScreen(app);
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

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

const tooltipText = (driver: WebDriver) => inPage(driver, () => document.querySelector('[role="tooltip"]')?.textContent ?? null);

const markerOf = (driver: WebDriver, rowTitle: string) =>
  inPage(
    driver,
    (_, rowTitle: string) =>
      [...document.querySelectorAll("[data-task-row]")]
        .find((row) => row.querySelector('[id^="task-"]')?.textContent === rowTitle)
        ?.nextElementSibling?.querySelector("button") as Element,
    rowTitle,
  );

// Rests the pointer on the marker of a row's hidden children.
async function hoverMarker(driver: WebDriver, rowTitle: string): Promise<void> {
  const marker = await markerOf(driver, rowTitle);
  await driver.actions({ async: true }).move({ x: 0, y: 0 }).move({ origin: marker }).perform();
}

// The titles of the rows whose left border has the task timer's colour.
const timerMarkedRows = (driver: WebDriver) =>
  inPage(driver, () => {
    const probe = document.body.appendChild(document.createElement("div"));
    probe.style.borderLeft = "3px solid var(--color-task-timer)";
    const timerColour = getComputedStyle(probe).borderLeftColor;
    probe.remove();
    return [...document.querySelectorAll("[data-task-row]")]
      .filter((row) =>
        [...row.querySelectorAll("div")].some(
          (cell) => getComputedStyle(cell).borderLeftWidth === "3px" && getComputedStyle(cell).borderLeftColor === timerColour,
        ),
      )
      .map((row) => row.querySelector('[id^="task-"]')?.textContent);
  });

const hiddenChildren = (count: number, shown: number) =>
  Array.from({ length: count }, (_, k) => `  c${k + 1}${k < shown ? "" : " hidden"}`).join("\n");

describe("markers, restarts and the looks", () => {
  let app: RunningApp;
  beforeAll(async () => {
    app = await launchWithList();
  });
  afterAll(quitLaunchedApps);

  it("shows 25 hidden children 10 per click, the marker's tooltip counting 25, 15, 5 after half a second", async () => {
    await seedOutline(app, `parent\n${hiddenChildren(25, 0)}\nnext`);
    await hoverMarker(app.driver, "parent");
    await pause(250);
    expect(await tooltipText(app.driver)).toBeNull();
    await waitFor("the tooltip", async () => ((await tooltipText(app.driver)) ?? undefined), 1000);
    for (const [count, shown] of [
      [25, 10],
      [15, 20],
      [5, 25],
    ] as const) {
      expect(await tooltipText(app.driver)).toBe(`非表示のタスク ${count} 件`);
      // A click where the pointer already rests, so the tooltip stays up.
      await (await markerOf(app.driver, "parent")).click();
      await waitForFrame(app.driver);
      expect(await readScreen(app.driver)).toBe(screenOf(`parent\n${hiddenChildren(25, shown)}\nnext`));
    }
    // Hidden is a view state only: the database never changed.
    expect(await settledDatabase(app, `parent\n${hiddenChildren(25, 25)}\nnext`)).toBe(
      databaseOf(`parent\n${hiddenChildren(25, 25)}\nnext`),
    );
  });

  it("scrolls the row the caret moves to into view by the smallest amount", async () => {
    const rows = Array.from({ length: 60 }, (_, k) => `"row ${k}"`);
    await seedOutline(app, rows.join("\n").replace('"row 0"', '"row 0|"'));
    // Where the focused row stands against the list's visible area, in pixels.
    const placement = () =>
      inPage(app.driver, () => {
        const list = document.querySelector('[role="tree"]') as Element;
        const box = list.getBoundingClientRect();
        const row = (document.activeElement?.closest("[data-task-row]") as Element).getBoundingClientRect();
        return { top: Math.round(row.top - box.top), bottom: Math.round(box.bottom - row.bottom), scrollTop: list.scrollTop };
      });
    const keys = webDriverKeys(app.driver);
    await keys(Array<string>(30).fill("ArrowDown"));
    // Down past the visible area: the row comes in just at the bottom edge.
    expect(await readScreen(app.driver)).toContain('"row 3|0"');
    const below = await placement();
    expect(below.scrollTop).toBeGreaterThan(0);
    expect(below.bottom).toBe(0);
    // Up inside the visible area: nothing scrolls.
    await keys(["ArrowUp"]);
    expect((await placement()).scrollTop).toBe(below.scrollTop);
    // Up past the top edge: the row comes in just at the top.
    await keys(Array<string>(29).fill("ArrowUp"));
    expect(await placement()).toEqual({ top: 0, bottom: expect.any(Number) as number, scrollTop: expect.any(Number) as number });
    expect(await readScreen(app.driver)).toContain('"row 0|"');
  });

  it("starts the timer on a row with Ctrl+Enter, and 完了 marks it done on screen, in nubo.db and in today's history", async () => {
    await seedOutline(app, "資料を読む|\n次の仕事");
    const heading = () => inPage(app.driver, () => document.querySelector("h1")?.textContent ?? null);
    const doneSquares = async () => (await app.driver.findElements(By.css('[data-testid="history-square"][data-status="done"]'))).length;
    const squaresBefore = await doneSquares();
    await webDriverKeys(app.driver)(["Ctrl+Enter"]);
    await waitFor("the current task's title", async () => ((await heading()) === "資料を読む" ? true : undefined));
    // The border changes colour with a short transition.
    await waitFor("the timer's row marked", async () => ((await timerMarkedRows(app.driver)).join() === "資料を読む" ? true : undefined), 2000);

    await (await app.driver.findElement(By.css('button[aria-label="完了"]'))).click();
    await waitForFrame(app.driver);
    expect(await readScreen(app.driver)).toBe(screenOf("資料を読む done\n次の仕事"));
    await waitFor("no row marked", async () => ((await timerMarkedRows(app.driver)).length === 0 ? true : undefined), 2000);
    expect(await settledDatabase(app, "資料を読む done\n次の仕事")).toBe(databaseOf("資料を読む done\n次の仕事"));
    const [task] = await select<{ done_at: string | null }>(app.driver, "SELECT done_at FROM tasks WHERE title = $1", ["資料を読む"]);
    expect(task?.done_at).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    await waitFor("the done square", async () => ((await doneSquares()) === squaresBefore + 1 ? true : undefined));
  });

  it("at 10,000 tasks draws only the rows near the viewport, and the caret still reaches a row scrolled far away", async () => {
    const lines = Array.from({ length: 10_000 }, (_, k) => `"行 ${String(k)}"`);
    await seedOutline(app, lines.join("\n"));
    const id = await scrollToTask(app.driver, "行 5000");
    const drawnRows = () => inPage(app.driver, () => document.querySelectorAll("[data-task-row]").length);
    expect(await drawnRows()).toBeLessThan(300);
    await saveScreenshot(app, "tasklist-10000-middle");

    // The caret at the end of row 5000, then the list scrolled back to its top: the caret's row stays drawn.
    await putCaret(app.driver, id, "行 5000".length);
    await inPage(app.driver, () => {
      (document.querySelector('[role="tree"]') as Element).scrollTop = 0;
    });
    await waitForFrame(app.driver);
    expect(await readScreen(app.driver)).toContain('"行 5000|"');
    // ArrowDown goes to a row that was not drawn, and brings it into view.
    const keys = webDriverKeys(app.driver);
    await keys(["ArrowDown"]);
    expect(await readScreen(app.driver)).toContain('"行 5001|"');
    const placement = () =>
      inPage(app.driver, () => {
        const list = document.querySelector('[role="tree"]') as Element;
        const box = list.getBoundingClientRect();
        const row = (document.activeElement?.closest("[data-task-row]") as Element).getBoundingClientRect();
        return { inView: row.top >= box.top && row.bottom <= box.bottom, scrollTop: list.scrollTop };
      });
    const before = await placement();
    expect(before.inView).toBe(true);
    // Typing keeps the list where it is.
    await keys(["xy"]);
    expect(await readScreen(app.driver)).toContain('"行 5001xy|"');
    expect(await placement()).toEqual(before);
    const after = lines.map((line) => (line === '"行 5001"' ? '"行 5001xy"' : line)).join("\n");
    expect(await settledDatabase(app, after)).toBe(databaseOf(after));
  });

  it("keeps the rows on screen in place while scrolling up into rows not measured yet, titles wrapping", async () => {
    // Every third title wraps over two or three lines, higher than a row not yet drawn is assumed to be.
    const long = "折り返す長いタイトル、".repeat(8);
    const lines = Array.from({ length: 2_000 }, (_, k) => `"${String(k)} ${k % 3 === 0 ? long : "短い"}"`);
    await seedOutline(app, lines.join("\n"));
    // From the end of the list up, 100 pixels a step: a row on screen must move down by exactly that.
    const worstJump = await inPage(
      app.driver,
      () =>
        new Promise<number>((done) => {
          const list = document.querySelector('[role="tree"]') as Element;
          const box = list.getBoundingClientRect();
          const rowNearTop = () => document.elementFromPoint(box.left + box.width / 2, box.top + 100)?.closest("[data-task-row]") as Element;
          const frames = (count: number, then: () => void): void => {
            if (count === 0) then();
            else requestAnimationFrame(() => { frames(count - 1, then); });
          };
          let worst = 0;
          const step = (left: number) => {
            const row = rowNearTop();
            const top = row.getBoundingClientRect().top;
            list.scrollTop -= 100;
            frames(2, () => {
              worst = Math.max(worst, Math.abs(row.getBoundingClientRect().top - (top + 100)));
              if (left > 1) step(left - 1);
              else done(worst);
            });
          };
          list.scrollTop = list.scrollHeight;
          frames(3, () => { step(30); });
        }),
    );
    expect(worstJump).toBeLessThan(1);
  });

  it("keeps collapsed and hidden tasks across a restart", async () => {
    const folders = newUserFolders();
    const first = await launchWithList(folders);
    await seedOutline(first, "a\n  a1\nb done\nc|");
    await clickInList(first.driver, "折り畳み", "a");
    await clickInList(first.driver, "完了を隠す");
    const after = "a collapsed\n  a1\nb done hidden\nc";
    expect(await readScreen(first.driver)).toBe(screenOf(after.replace(/^c$/m, "c|")));
    // WebKit writes localStorage to disk about a second after a change, and the test ends the
    // program abruptly.
    await pause(1500);
    await first.quit();

    const second = await launchWithList(folders);
    expect(await readScreen(second.driver)).toBe(screenOf(after));
    expect(await settledDatabase(second, after)).toBe(databaseOf(after));
  });

  it.each(["light", "dark"])("draws a realistic outline in the %s look", async (theme) => {
    // The window of the restart above had the keyboard; the caret shows only in the active window.
    focusWindow(app.pid);
    await inPage(app.driver, (_, theme: string) => { localStorage.setItem("settings", JSON.stringify({ state: { theme }, version: 0 })); }, theme);
    await seedOutline(
      app,
      `
       今日の仕事 today
         メールを確認する done
         企画書のドラフトを書く today
           目次を決める done
           第1章を書く|
           図を用意する hidden
           参考資料を集める hidden
         会議の準備 collapsed
           資料を印刷する
       買い物
         牛乳 done
         パン
         "とても長いタイトルの例：このタスクのタイトルは長いので、行の終わりで折り返して次の行に続きます。Long titles wrap anywhere."
       読書メモ hidden
       旅行の計画 hidden`,
    );
    // The pointer rests on a row with children: its chevron and buttons show.
    const row = await inPage(app.driver, () => [...document.querySelectorAll("[data-task-row]")].find((r) => r.querySelector("[contenteditable]")?.textContent === "買い物") as Element);
    await app.driver.actions({ async: true }).move({ x: 0, y: 0 }).move({ origin: row }).perform();
    await waitForFrame(app.driver);
    await saveScreenshot(app, `tasklist-${theme}`);
    await hoverMarker(app.driver, "企画書のドラフトを書く");
    await waitFor("the tooltip", async () => ((await tooltipText(app.driver)) ?? undefined), 1000);
    await waitForFrame(app.driver);
    await saveScreenshot(app, `tasklist-${theme}-marker`);
    await inPage(app.driver, () => { localStorage.removeItem("settings"); });
  });
});
