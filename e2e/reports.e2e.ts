import { existsSync, readdirSync, readFileSync } from "node:fs";
import path from "node:path";

import { afterEach, describe, expect, it } from "vitest";

import { By, Key } from "selenium-webdriver";

import { localDateKey } from "../foundation/clock";
import { addDays, localDayStart, periodContaining, periodDays } from "../reports/periods";
import { launchApp, quitLaunchedApps, type RunningApp } from "./harness/app";
import { xdotool } from "./harness/display";
import { button } from "./harness/controls";
import { type SeededRun, seedRuns, waitForReport } from "./harness/historyView";
import { select } from "./harness/hostCalls";
import { xKeys } from "./harness/keys";
import { fadesEnded, inPage, setLook, waitForFrame } from "./harness/page";
import { waitFor } from "./harness/processes";
import { saveScreenshot } from "./harness/screenshot";
import { waitForTaskList } from "./harness/taskList";

afterEach(quitLaunchedApps);

const HOUR = 3_600_000;

// A week of work around today: on each day of the week, a task run of (index + 1) × 10 minutes
// at 09:00, a pomodoro work period of 25 minutes at 10:00 and a break of 5 minutes at 10:05;
// on Wednesday also a run of a since-deleted task, filed under its stored ancestors.
function weekOfRuns(week: readonly string[]): SeededRun[] {
  return week.flatMap((day, index) => {
    const at = (hours: number) => new Date(localDayStart(day) + hours * HOUR).toISOString();
    const runs: SeededRun[] = [
      { id: `task-${day}`, status: index % 2 === 0 ? "done" : "not_done", elapsed: (index + 1) * 600, title: "資料作成", endedAt: at(9) },
      { id: `work-${day}`, status: "pomodoro_work", elapsed: 1500, title: "ポモドーロ作業 #1", endedAt: at(10) },
      { id: `break-${day}`, status: "pomodoro_break", elapsed: 300, title: "休憩", endedAt: at(10.1) },
    ];
    if (index === 2)
      runs.push({ id: "deleted-task", status: "done", elapsed: 3600, title: "見積もり", ancestors: ["営業", "提案"], taskId: "gone", endedAt: at(14) });
    return runs;
  });
}

async function openHistoryView(app: RunningApp) {
  // From the keyboard: the button beside today's history, then Enter.
  const opener = await app.driver.findElement(By.css('[data-testid="open-history-view"]'));
  await inPage(app.driver, (_, element: HTMLElement) => { element.focus(); }, opener);
  await app.driver.actions({ async: true }).sendKeys(Key.ENTER).perform();
  await app.driver.findElement(By.css('[data-testid="history-view"]'));
  await waitForReport(app);
}

async function showKind(app: RunningApp, label: string) {
  await (await button(app.driver, label)).click();
  await waitForReport(app);
  await fadesEnded(app.driver);
}

const figure = async (app: RunningApp, name: string) =>
  (await app.driver.findElement(By.css(`[data-testid="history-totals"] [data-figure="${name}"]`))).getText();

describe("the history view in the window", () => {
  it("shows a seeded week's bars and totals, the day, the month and the year, in both looks", async () => {
    const app = await launchApp();
    await waitForTaskList(app);
    const today = localDateKey(Date.now());
    const week = periodDays(periodContaining("week", today));
    await seedRuns(app, weekOfRuns(week));

    await openHistoryView(app);
    await showKind(app, "週");
    const bars = await app.driver.findElements(By.css('[data-testid="history-bars"] [data-day]'));
    const focused = await Promise.all(bars.map(async (bar) => [await bar.getAttribute("data-day"), Number(await bar.getAttribute("data-focused"))]));
    // Focused time leaves the breaks out: the task run and the work period of each day.
    expect(focused).toEqual(week.map((day, index) => [day, (index + 1) * 600 + 1500 + (index === 2 ? 3600 : 0)]));
    // 10 + 20 + … + 70 minutes, seven work periods of 25 minutes, and an hour on the deleted task.
    expect(await figure(app, "focused")).toBe("8時間35分");
    expect(await figure(app, "pomodoro")).toBe("7回");
    expect(await figure(app, "done")).toBe("5件");
    // Below the bars, perhaps out of the scrolled view: read as text content, not as shown text.
    const branches = await app.driver.findElements(By.css('[data-testid="history-per-branch"] [data-share-path]'));
    expect(await Promise.all(branches.map((line) => line.getAttribute("textContent")))).toEqual(["資料作成", "ポモドーロ作業", "営業"]);
    const tasks = await app.driver.findElements(By.css('[data-testid="history-per-task"] [data-share-path]'));
    expect(await Promise.all(tasks.map((line) => line.getAttribute("textContent")))).toContain("営業 / 提案 / 見積もり");

    for (const theme of ["light", "dark"] as const) {
      await setLook(app.driver, theme);
      await showKind(app, "週");
      await saveScreenshot(app, `history-week-${theme}`);
      await showKind(app, "月");
      await saveScreenshot(app, `history-month-${theme}`);
      await showKind(app, "年");
      await saveScreenshot(app, `history-year-${theme}`);
      // A click on the Wednesday of the year opens that day with its four runs.
      await (await app.driver.findElement(By.css(`[data-testid="history-year"] [data-day="${week[2] ?? ""}"]`))).click();
      await waitForReport(app);
      await waitForFrame(app.driver);
      expect(await app.driver.findElements(By.css('[data-testid="history-run"]'))).toHaveLength(4);
      expect(await app.driver.findElements(By.css('[data-testid="history-view"] [data-testid="history-square"]'))).toHaveLength(4);
      await saveScreenshot(app, `history-day-${theme}`);
    }

    await app.driver.actions({ async: true }).sendKeys(Key.ESCAPE).perform();
    await waitFor("the view to close", async () => ((await app.driver.findElements(By.css('[data-testid="history-view"]'))).length === 0 ? true : undefined));
  });

  it("a correction, a deletion and a run added after the fact change the report and nubo.db", async () => {
    const app = await launchApp();
    await waitForTaskList(app);
    const yesterday = addDays(localDateKey(Date.now()), -1);
    await seedRuns(app, [
      { id: "run-a", status: "not_done", elapsed: 1200, title: "資料作成", endedAt: new Date(localDayStart(yesterday) + 9 * HOUR).toISOString() },
      { id: "run-b", status: "done", elapsed: 600, title: "メール", endedAt: new Date(localDayStart(yesterday) + 11 * HOUR).toISOString() },
    ]);
    await openHistoryView(app);
    await (await button(app.driver, "前へ")).click();
    await waitForReport(app);
    expect(await figure(app, "done")).toBe("1件");

    const runA = await app.driver.findElement(By.css('[data-run-id="run-a"]'));
    await runA.findElement(By.css('select[aria-label="結果"] option[value="done"]')).click();
    const minutes = await runA.findElement(By.css('input[aria-label="長さ（分）"]'));
    await minutes.clear();
    await minutes.sendKeys("45");
    await (await runA.findElement(By.xpath(".//button[normalize-space()='保存']"))).click();
    await waitFor("the corrected total", async () => ((await figure(app, "done")) === "2件" ? true : undefined));
    expect(await figure(app, "focused")).toBe("55分");

    const runB = await app.driver.findElement(By.css('[data-run-id="run-b"]'));
    await (await runB.findElement(By.xpath(".//button[normalize-space()='削除']"))).click();
    await (await runB.findElement(By.xpath(".//button[normalize-space()='削除する']"))).click();
    await waitFor("the deletion", async () => ((await figure(app, "focused")) === "45分" ? true : undefined));

    const form = await app.driver.findElement(By.css('[data-testid="history-add"]'));
    await form.findElement(By.xpath(".//select/option[normalize-space()='サンプルタスク2 / サンプル子タスク']")).click();
    const start = await form.findElement(By.css('input[type="time"]'));
    await inPage(app.driver, (_, input: HTMLInputElement) => {
      // The time field's own editor takes no typed text through WebDriver; the value is set as a pick would.
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set?.call(input, "13:00");
      input.dispatchEvent(new Event("input", { bubbles: true }));
    }, start);
    await (await form.findElement(By.xpath(".//button[normalize-space()='追加']"))).click();
    await waitFor("the added run", async () => ((await figure(app, "focused")) === "1時間10分" ? true : undefined));

    const rows = await select(app.driver, "SELECT id, task_id, status, elapsed_time, title_snapshot, ancestor_titles_snapshot, created_at FROM task_histories ORDER BY created_at");
    expect(rows).toEqual([
      { id: "run-a", task_id: null, status: "done", elapsed_time: 2700, title_snapshot: "資料作成", ancestor_titles_snapshot: "[]", created_at: new Date(localDayStart(yesterday) + 9 * HOUR).toISOString() },
      {
        id: expect.any(String) as string,
        task_id: "cb15e08c-2133-43e9-98cd-d21c80a65f5c",
        status: "done",
        elapsed_time: 1500,
        title_snapshot: "サンプル子タスク",
        ancestor_titles_snapshot: '["サンプルタスク2"]',
        created_at: new Date(localDayStart(yesterday) + 13.5 * HOUR - 5 * 60_000).toISOString(),
      },
    ]);
  });

  it("a correction is one undo step: Ctrl+Z in the history view brings the old run back, Ctrl+Shift+Z the correction", async () => {
    const app = await launchApp();
    await waitForTaskList(app);
    const endedAt = new Date(localDayStart(addDays(localDateKey(Date.now()), -1)) + 9 * HOUR).toISOString();
    await seedRuns(app, [{ id: "run-a", status: "not_done", elapsed: 1200, title: "資料作成", endedAt }]);
    await openHistoryView(app);
    await (await button(app.driver, "前へ")).click();
    await waitForReport(app);
    const stored = async () => select(app.driver, "SELECT status, elapsed_time FROM task_histories WHERE id = 'run-a'");
    const shows = (done: string, focused: string) => async () =>
      (await figure(app, "done")) === done && (await figure(app, "focused")) === focused ? true : undefined;

    const runA = await app.driver.findElement(By.css('[data-run-id="run-a"]'));
    await runA.findElement(By.css('select[aria-label="結果"] option[value="done"]')).click();
    const minutes = await runA.findElement(By.css('input[aria-label="長さ（分）"]'));
    await minutes.clear();
    await minutes.sendKeys("45");
    await (await runA.findElement(By.xpath(".//button[normalize-space()='保存']"))).click();
    await waitFor("the correction", shows("1件", "45分"));
    expect(await stored()).toEqual([{ status: "done", elapsed_time: 2700 }]);

    // The keys go to the dialog itself, as real key events of the X server.
    await inPage(app.driver, () => {
      document.querySelector<HTMLElement>('[data-testid="history-view"]')?.focus();
    });
    const keys = xKeys(app.driver);
    await keys(["Ctrl+Z"]);
    await waitFor("the undone correction", shows("0件", "20分"));
    await waitFor("the old run in nubo.db", async () =>
      JSON.stringify(await stored()) === JSON.stringify([{ status: "not_done", elapsed_time: 1200 }]) ? true : undefined,
    );
    await saveScreenshot(app, "history-correction-undone");
    await keys(["Ctrl+Shift+Z"]);
    await waitFor("the correction again", shows("1件", "45分"));
    await waitFor("the correction in nubo.db", async () =>
      JSON.stringify(await stored()) === JSON.stringify([{ status: "done", elapsed_time: 2700 }]) ? true : undefined,
    );
    // The dialog is still open: the keys walked the history, they did not close anything.
    expect(await app.driver.findElements(By.css('[data-testid="history-view"]'))).toHaveLength(1);
  });

  // The chooser is GTK's own dialog here (no portal runs on the test display): typed into as a
  // person would, a path in its name field and Enter.
  async function answerChooser(title: string, file: string) {
    const window = await waitFor(`the ${title} dialog`, () => {
      try {
        return xdotool(["search", "--onlyvisible", "--name", `^${title}$`]).trim().split("\n")[0] || undefined;
      } catch {
        return undefined;
      }
    });
    xdotool(["windowfocus", "--sync", window]);
    // The save dialog's name field has the focus; the open dialog takes a typed path in the
    // location field that Ctrl+L opens. Ctrl+A then selects what either holds.
    if (title === "読み込み") xdotool(["key", "--window", window, "ctrl+l"]);
    xdotool(["key", "--window", window, "ctrl+a"]);
    xdotool(["type", "--window", window, "--delay", "20", file]);
    // The location field completes what was typed for a moment after the last key, and an Enter
    // in that moment is lost: Enter again until the dialog has gone.
    const shown = () => {
      try {
        return xdotool(["search", "--onlyvisible", "--name", `^${title}$`]).trim() !== "";
      } catch {
        return false;
      }
    };
    for (let attempt = 0; attempt < 10 && shown(); attempt++) {
      try {
        xdotool(["key", "--window", window, "Return"]);
      } catch {
        // The dialog went between the look and the key: the Enter before was taken.
      }
      await new Promise((resolve) => setTimeout(resolve, 500));
    }
  }

  it("exports the runs as CSV and everything as JSON where the chooser says, and the JSON imports into a fresh database", { timeout: 120_000 }, async () => {
    const app = await launchApp();
    await waitForTaskList(app);
    const endedAt = new Date(localDayStart(localDateKey(Date.now())) + 9.5 * HOUR).toISOString();
    await seedRuns(app, [
      { id: "quoted", status: "done", elapsed: 1500, title: '見積もり, "第2版"\n改行 🍅', ancestors: ["営業", "A社"], endedAt },
      { id: "pomodoro", status: "pomodoro_work", elapsed: 1499.5, title: "ポモドーロ作業 #1", endedAt },
    ]);
    await openHistoryView(app);

    const csvFile = path.join(app.folders.root, "runs.csv");
    await (await button(app.driver, "CSVで書き出す")).click();
    await answerChooser("書き出し", csvFile);
    await waitFor("the CSV file", () => (existsSync(csvFile) ? true : undefined));
    const bytes = readFileSync(csvFile);
    expect([...bytes.subarray(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
    const text = new TextDecoder("utf-8", { fatal: true }).decode(bytes.subarray(3));
    // Written by the host: local times, a fraction of a second dropped, the page's words.
    const day = localDateKey(Date.now());
    expect(text).toBe(
      [
        "日付,開始,終了,結果,経過（秒）,目標（秒）,タスク,階層",
        `${day},09:05:00,09:30:00,ポモドーロ 作業,1499.5,1499.5,ポモドーロ作業 #1,`,
        `${day},09:05:00,09:30:00,完了,1500,1500,"見積もり, ""第2版""\n改行 🍅",営業 / A社`,
        "",
      ].join("\r\n"),
    );
    // The file is in place a moment before the host's answer reaches the page.
    const outcome = await waitFor("the export's outcome", async () => (await app.driver.findElements(By.css('[data-testid="history-export-outcome"]')))[0]);
    expect(await outcome.getText()).toBe("書き出しました");

    const jsonFile = path.join(app.folders.root, "nubo.json");
    await (await button(app.driver, "JSONで書き出す")).click();
    await answerChooser("書き出し", jsonFile);
    await waitFor("the JSON file", () => (existsSync(jsonFile) ? true : undefined));
    const everything = "SELECT * FROM tasks ORDER BY id";
    const allRuns = "SELECT * FROM task_histories ORDER BY id";
    const rows = { tasks: await select(app.driver, everything), runs: await select(app.driver, allRuns) };

    const fresh = await launchApp();
    await waitForTaskList(fresh);
    await openHistoryView(fresh);
    await (await button(fresh.driver, "JSONを読み込む")).click();
    await (await button(fresh.driver, "ファイルを選ぶ")).click();
    await answerChooser("読み込み", jsonFile);
    await waitFor("the import", async () =>
      (await fresh.driver.findElements(By.xpath("//*[@data-testid='history-export-outcome' and normalize-space()='読み込みました']"))).length > 0
        ? true
        : undefined,
      60_000,
    );
    expect({ tasks: await select(fresh.driver, everything), runs: await select(fresh.driver, allRuns) }).toEqual(rows);
    // What the import replaced, the three sample tasks, stays as a backup of its own.
    const backups = path.join(fresh.folders.data, "Nubo", "backups");
    expect(readdirSync(backups).filter((name) => name.endsWith("-replaced.db"))).toHaveLength(1);
  });
});
