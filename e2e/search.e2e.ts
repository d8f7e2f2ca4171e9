// Search and the keyboard guide in the real window through a real X keyboard and pointer: a
// done task found inside a hidden branch under a collapsed one, far down a long list, reached
// with its ancestors opened and the caret at the match; Escape giving the caret back; the
// guide opened and closed by each of its ways. Screenshots in both looks.
import type { WebDriver } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { launchApp, quitLaunchedApps, type RunningApp } from "./harness/app";
import { xdotool } from "./harness/display";
import { xKeys } from "./harness/keys";
import { readDatabase, databaseOf, putCaret, seedOutline } from "./harness/outline";
import { inPage, setLook, waitForFrame } from "./harness/page";
import { waitFor } from "./harness/processes";
import { saveScreenshot } from "./harness/screenshot";
import { waitForListOnScreen } from "./harness/taskList";
import { scrollToTask } from "./harness/taskListScroll";

const FILLERS = Array.from({ length: 300 }, (_, k) => `"前の作業 ${k + 1}"`);
const BRANCH = `
仕事 collapsed
  報告書 hidden
    "月次ﾚﾎﾟｰﾄを送る" done
    下書き
  週次の確認
家の用事
`;
const OUTLINE = [...FILLERS, ...BRANCH.trim().split("\n")].join("\n");

let app: RunningApp;
beforeAll(async () => {
  app = await launchApp();
  await waitForListOnScreen(app);
});
afterAll(quitLaunchedApps);

/** Where the focus is: a task title with its caret offset, the search field, or another element. */
const focused = (driver: WebDriver) =>
  inPage(driver, () => {
    const active = document.activeElement as HTMLElement | null;
    if (active === null || active === document.body) return { where: "nothing" };
    if (!active.id.startsWith("task-")) return { where: active.getAttribute("aria-label") ?? active.tagName };
    const selection = getSelection();
    const range = selection !== null && selection.rangeCount > 0 ? selection.getRangeAt(0) : null;
    const before = document.createRange();
    before.selectNodeContents(active);
    if (range !== null) before.setEnd(range.startContainer, range.startOffset);
    const row = active.closest("[data-task-row]")?.getBoundingClientRect();
    const list = document.querySelector('[role="tree"]')?.getBoundingClientRect();
    const inView = row !== undefined && list !== undefined && row.top >= list.top && row.bottom <= list.bottom;
    return { where: active.textContent, offset: before.toString().length, inView };
  });

/** The search results as shown: each title, then its ancestors. */
const results = (driver: WebDriver) =>
  inPage(driver, () => ({
    options: [...document.querySelectorAll('[role="option"]')].map((option) => (option as HTMLElement).innerText.split("\n").filter(Boolean).join(" | ")),
    message: document.querySelector('[role="combobox"] + div p')?.textContent ?? null,
  }));

async function idOf(title: string): Promise<string> {
  return inPage(app.driver, ({ stores }, title: string) => stores.taskStore.getState().taskList.find((t) => t.title === title)?.id ?? "", title);
}

// Clicks with the real pointer at a point of the window (it sits at the screen's origin).
async function clickAt(x: number, y: number): Promise<void> {
  xdotool(["mousemove", String(x), String(y), "click", "1"]);
  await app.driver.sleep(200);
  await waitForFrame(app.driver);
}

describe("search", () => {
  it("finds a done task inside a hidden branch of a collapsed one, far down the list, and lands on the match", async () => {
    await seedOutline(app, OUTLINE);
    await putCaret(app.driver, await idOf("前の作業 1"), 2);
    const keys = xKeys(app.driver);
    await keys(["Ctrl+F"]);
    expect(await focused(app.driver)).toEqual({ where: "タスクを検索" });
    // Hiragana finds half-width katakana.
    await keys(["れぽーと"]);
    await waitFor("the results", async () => ((await results(app.driver)).options.length === 1 ? true : undefined));
    expect((await results(app.driver)).options).toEqual(["月次ﾚﾎﾟｰﾄを送る | 仕事 › 報告書"]);
    await saveScreenshot(app, "search-results-light");
    await setLook(app.driver, "dark");
    await saveScreenshot(app, "search-results-dark");
    await setLook(app.driver, "light");

    await keys(["Enter"]);
    await waitFor("the caret in the found task", async () => ((await focused(app.driver)).where === "月次ﾚﾎﾟｰﾄを送る" ? true : undefined));
    expect(await focused(app.driver)).toEqual({ where: "月次ﾚﾎﾟｰﾄを送る", offset: 2, inView: true });
    // The way there is open: the branch's rows are shown, the hidden task too; nothing else changed.
    const shown = await inPage(app.driver, ({ stores }) => stores.taskStore.getState().visibleTaskList.slice(-6).map((t) => t.title));
    expect(shown).toEqual(["仕事", "報告書", "月次ﾚﾎﾟｰﾄを送る", "下書き", "週次の確認", "家の用事"]);
    expect(readDatabase(app)).toBe(databaseOf(OUTLINE));
    await saveScreenshot(app, "search-landed");
  });

  it("says so when nothing matches, and Escape gives the caret back where it was", async () => {
    await seedOutline(app, OUTLINE);
    await putCaret(app.driver, await scrollToTask(app.driver, "家の用事"), 1);
    const keys = xKeys(app.driver);
    await keys(["Ctrl+F"]);
    expect(await focused(app.driver)).toEqual({ where: "タスクを検索" });
    await keys(["会議"]);
    await waitFor("the message", async () => ((await results(app.driver)).message !== null ? true : undefined));
    expect(await results(app.driver)).toEqual({ options: [], message: "一致するタスクはありません" });
    await saveScreenshot(app, "search-no-match");
    await keys(["Escape"]);
    expect(await inPage(app.driver, () => document.querySelector('[role="combobox"]') === null)).toBe(true);
    expect(await focused(app.driver)).toEqual({ where: "家の用事", offset: 1, inView: true });
  });

  it("opens from anywhere in the main view and goes to a result clicked with the pointer", async () => {
    await seedOutline(app, OUTLINE);
    const keys = xKeys(app.driver);
    await keys(["Ctrl+F", "週次"]);
    await waitFor("the results", async () => ((await results(app.driver)).options.length === 1 ? true : undefined));
    const option = await inPage(app.driver, () => {
      const rect = (document.querySelector('[role="option"]') as HTMLElement).getBoundingClientRect();
      return { x: Math.round(rect.x + rect.width / 2), y: Math.round(rect.y + rect.height / 2) };
    });
    await clickAt(option.x, option.y);
    await waitFor("the caret in the found task", async () => ((await focused(app.driver)).where === "週次の確認" ? true : undefined));
    expect(await focused(app.driver)).toEqual({ where: "週次の確認", offset: 0, inView: true });
  });
});

describe("keyboard guide", () => {
  const guide = (driver: WebDriver) =>
    inPage(driver, () => {
      const dialog = document.getElementById("key-guide");
      if (dialog === null) return null;
      return {
        headings: [...dialog.querySelectorAll("h3")].map((h) => h.textContent),
        text: dialog.innerText,
        focusInside: dialog.contains(document.activeElement),
      };
    });

  it("opens with F1 and Ctrl+/, lists the keys grouped, and closes with Escape, either key or a click outside", async () => {
    await seedOutline(app, '"作業|メモ"');
    const keys = xKeys(app.driver);
    await keys(["F1"]);
    const shown = await guide(app.driver);
    expect(shown?.headings).toEqual(["編集", "カーソル移動", "タイマー", "元に戻す", "検索", "ズーム", "キーボード操作"]);
    for (const words of ["一段下げる", "タスクタイマーを開始", "やり直す", "検索を開く", "このタスクにズームイン"]) expect(shown?.text).toContain(words);
    expect(shown?.focusInside).toBe(true);
    await saveScreenshot(app, "key-guide-light");
    await setLook(app.driver, "dark");
    await saveScreenshot(app, "key-guide-dark");
    await setLook(app.driver, "light");

    await keys(["Escape"]);
    expect(await guide(app.driver)).toBeNull();
    expect(await focused(app.driver)).toEqual({ where: "作業メモ", offset: 2, inView: true });

    await keys(["Ctrl+/"]);
    expect(await guide(app.driver)).not.toBeNull();
    await keys(["Ctrl+/"]);
    expect(await guide(app.driver)).toBeNull();

    await keys(["F1"]);
    expect(await guide(app.driver)).not.toBeNull();
    await clickAt(5, 5);
    expect(await guide(app.driver)).toBeNull();
    expect(await focused(app.driver)).toEqual({ where: "作業メモ", offset: 2, inView: true });
  });
});
