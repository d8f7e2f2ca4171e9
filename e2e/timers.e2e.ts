import { afterEach, describe, expect, it } from "vitest";

import { By, Key, type WebElement } from "selenium-webdriver";

import type { HistoryStatus } from "../foundation/records";
import { type RunningApp, launchApp, quitLaunchedApps } from "./harness/app";
import { button } from "./harness/controls";
import { countFrames, sendCloseRequest } from "./harness/display";
import { shiftableClock, spedUpClock } from "./harness/fakeClock";
import { newUserFolders, type UserFolders } from "./harness/folders";
import { select } from "./harness/hostCalls";
import { watchNotifications } from "./harness/notifications";
import { inPage, waitForFrame } from "./harness/page";
import { useSettings } from "./harness/preferences";
import { waitFor } from "./harness/processes";
import { saveScreenshot } from "./harness/screenshot";
import { waitForTaskList } from "./harness/taskList";
import { waitForHistory } from "./harness/timers";

afterEach(quitLaunchedApps);

declare global {
  interface Window {
    shownTimes?: string[];
  }
}

const SAMPLE_TASK = { id: "249727cd-d71e-4c69-8359-a9d0226f6a76", title: "サンプルタスク1" };

const titleInput = (app: RunningApp) => app.driver.findElement(By.css('input[placeholder="何をする？"]'));
const text = async (app: RunningApp, css: string) => (await app.driver.findElement(By.css(css))).getText();

// The driver measures a script's time on the program's clock, which runs ten times faster here:
// its timeout is raised before the first wait for a frame.
async function launchSpedUp(folders: UserFolders): Promise<RunningApp> {
  const app = await launchApp({ folders, program: spedUpClock(folders, 10) });
  await app.driver.manage().setTimeouts({ script: 600_000 });
  await waitFor("the page", async () => ((await app.driver.getCurrentUrl()).startsWith("nubo://") ? true : undefined));
  await waitForFrame(app.driver);
  return app;
}

async function startTyped(app: RunningApp, title: string): Promise<void> {
  await (await titleInput(app)).sendKeys(title, Key.ENTER);
}

const taskTimer = (app: RunningApp) => inPage(app.driver, ({ stores }) => stores.taskTimerStore.getState());

describe("the task timer in the window", () => {
  it("ends a one-minute run at its target: notification, a not-done record, a new square, the same task at 00:00", async () => {
    const folders = newUserFolders();
    const notifications = await watchNotifications(folders);
    try {
      // Ten times faster: the minute passes in six seconds.
      const app = await launchSpedUp(folders);
      await useSettings(app, { taskTargetTime: 60 });
      // Every text the panel's time shows, with the title beside it.
      await inPage(app.driver, () => {
        const shown: string[] = (window.shownTimes = []);
        const time = document.querySelector('[data-testid="task-elapsed"]') as Element;
        new MutationObserver(() => shown.push(`${String(document.querySelector("h1")?.textContent)} ${time.textContent}`)).observe(time, {
          childList: true,
          characterData: true,
          subtree: true,
        });
      });
      await startTyped(app, "資料作成");

      const [row] = await waitForHistory(app, 1);
      expect(row).toMatchObject({ status: "not_done", target_time: 60, title_snapshot: "資料作成" });
      expect(Math.abs((row?.elapsed_time ?? 0) - 60)).toBeLessThanOrEqual(0.5);
      await waitFor("the Notify call", () => (notifications.calls().includes("資料作成を再開しました") ? true : undefined));
      expect(notifications.calls()).toContain('string "タスク時間切れ - 再開"');

      const square = await waitFor("the new square", async () => (await app.driver.findElements(By.css('[data-status="not_done"]')))[0]);
      expect(await square.findElements(By.css(".history-drop-in"))).toHaveLength(1);
      const shown = await inPage(app.driver, () => window.shownTimes ?? []);
      expect(shown.slice(shown.indexOf("資料作成 01:00"))).toContain("資料作成 00:00");
      expect(await taskTimer(app)).toMatchObject({ isTimerRunning: true, doingTask: { title: "資料作成" } });
    } finally {
      await notifications.close();
    }
  });

  it("ends a run of a listed task as done: the task gets its done time in the database and a done square appears", async () => {
    const app = await launchApp();
    await waitForTaskList(app);
    await inPage(app.driver, ({ stores }, task: { id: string; title: string }) => { stores.taskTimerStore.start(task); }, SAMPLE_TASK);
    const heading = () => inPage(app.driver, () => document.querySelector("h1")?.textContent);
    await waitFor("the task's heading", async () => ((await heading()) === SAMPLE_TASK.title ? true : undefined));
    await app.driver.sleep(1200);
    await (await app.driver.findElement(By.css('button[aria-label="完了"]'))).click();

    const [row] = await waitForHistory(app, 1);
    expect(row).toMatchObject({ status: "done", title_snapshot: SAMPLE_TASK.title, target_time: 1800 });
    expect(row?.elapsed_time).toBeGreaterThanOrEqual(1);
    const doneAt = await waitFor("the done time in the database", async () => {
      const [task] = await select<{ done_at: string | null }>(app.driver, "SELECT done_at FROM tasks WHERE id = $1", [SAMPLE_TASK.id]);
      return task?.done_at ?? undefined;
    });
    expect(doneAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    await waitFor("the done square", async () => (await app.driver.findElements(By.css('[data-status="done"]')))[0]);
    expect(await taskTimer(app)).toMatchObject({ isTaskStarted: false, doingTask: null });
    expect(await titleInput(app)).toBeTruthy();
  });

  it("goes on counting after the window was closed and opened again ten minutes later", async () => {
    const folders = newUserFolders();
    const clock = shiftableClock(folders);
    const first = await launchApp({ folders, env: clock.env });
    await startTyped(first, "資料作成");
    const started = Date.now();
    await first.driver.sleep(1500);
    sendCloseRequest(first.pid);
    expect(await first.exitStatus()).toBe(0);
    await first.quit();

    clock.shift(600);
    const second = await launchApp({ folders, env: clock.env });
    await second.driver.sleep(700);
    const state = await taskTimer(second);
    // The ten minutes the clock was moved on, plus the real time the close and the start took
    // (longer on a busy machine), and no more.
    const realSeconds = (Date.now() - started) / 1000;
    expect(state).toMatchObject({ isTimerRunning: true, doingTask: { title: "資料作成" } });
    expect(state.elapsedTime).toBeGreaterThan(601);
    expect(state.elapsedTime).toBeLessThan(600 + realSeconds + 1);
    expect(await text(second, '[data-testid="task-elapsed"]')).toMatch(/^1[01]:[0-5]\d$/);
  });

  it("fires the time-up at once when the wall clock jumps past the target, as after a suspend", async () => {
    const folders = newUserFolders();
    const clock = shiftableClock(folders);
    const app = await launchApp({ folders, env: clock.env });
    await useSettings(app, { taskTargetTime: 60 });
    await startTyped(app, "資料作成");
    await app.driver.sleep(1000);
    clock.shift(3600);
    // The one-shot timer still waits for the remaining 59 s; the tick sees the jump within a second or two.
    const [row] = await waitForHistory(app, 1, 8000);
    expect(row).toMatchObject({ status: "not_done", title_snapshot: "資料作成" });
    expect(row?.elapsed_time).toBeGreaterThan(3600);
    expect(row?.elapsed_time).toBeLessThan(3610);
    await app.driver.sleep(1500);
    expect(await waitForHistory(app, 1)).toHaveLength(1);
  });
});

describe("the pomodoro in the window", () => {
  it("runs a work period into its break, pausing the task run, and resumes it when work begins again", async () => {
    const folders = newUserFolders();
    const app = await launchSpedUp(folders);
    await useSettings(app, { pomodoroWorkTime: 60, pomodoroBreakTime: 60, taskTargetTime: 120 });
    await startTyped(app, "資料作成");
    await (await button(app.driver, "開始")).click();
    const dial = '[data-testid="pomodoro-dial"]';
    await waitFor("half the work period", async () => (/00:([0-2]\d|30)$/.test(await text(app, dial)) ? true : undefined));
    await saveScreenshot(app, "timers-light-work-half-way");

    const [work] = await waitForHistory(app, 1);
    expect(work).toMatchObject({ status: "pomodoro_work", title_snapshot: "ポモドーロ作業 #1", target_time: 60 });
    const paused = await taskTimer(app);
    expect(paused).toMatchObject({ isTaskStarted: true, isTimerRunning: false });
    // The task run began a moment before the work period (a real moment is ten program ones).
    expect(paused.elapsedTime).toBeGreaterThanOrEqual(60);
    expect(paused.elapsedTime).toBeLessThan(63);
    expect(await text(app, dial)).toContain("BREAK #1");
    expect(await (await app.driver.findElement(By.css(dial))).getAttribute("data-mode")).toBe("break");
    await saveScreenshot(app, "timers-light-break-task-paused");

    const [, rest] = await waitForHistory(app, 2);
    expect(rest).toMatchObject({ status: "pomodoro_break", title_snapshot: "休憩", target_time: 60 });
    const resumed = await taskTimer(app);
    expect(resumed.isTimerRunning).toBe(true);
    // Counted on from the paused minute: the break is not in it.
    expect(resumed.elapsedTime).toBeGreaterThanOrEqual(paused.elapsedTime);
    expect(resumed.elapsedTime).toBeLessThan(paused.elapsedTime + 15);
    expect(await text(app, dial)).toContain("POMO #1");
  });
});

declare global {
  interface Window {
    timerChanges?: { texts: number; edges: number };
  }
}

describe("drawing while the timers count", () => {
  it("draws a frame for each change the user can see, not at the display's rate", async () => {
    const app = await launchApp();
    // An eight-hour target: the bar's edge moves a pixel about once a minute, the dial's every ten seconds.
    await useSettings(app, { taskTargetTime: 8 * 3600 });
    await startTyped(app, "計測");
    await inPage(app.driver, ({ stores }) => {
      stores.pomodoroStore.start();
      (document.activeElement as HTMLElement | null)?.blur();
    });
    await app.driver.sleep(2000);
    // What changes on screen: the two times' texts, and the bar's and the dial's edges.
    await inPage(app.driver, () => {
      const changes = (window.timerChanges = { texts: 0, edges: 0 });
      new MutationObserver((records) => {
        for (const record of records) {
          if (record.type === "attributes") changes.edges += 1;
          else changes.texts += 1;
        }
      }).observe(document.body, { subtree: true, characterData: true, childList: true, attributes: true, attributeFilter: ["style"] });
    });
    const frames = await countFrames(10);
    const changes = await inPage(app.driver, () => window.timerChanges);
    console.log(`over 10 s: ${String(frames)} frames drawn for ${JSON.stringify(changes)}`);
    // Each time text changes once a second; an edge that moves one device pixel is one new
    // picture, not a glide of frames in which no pixel changes.
    expect(changes?.edges).toBeLessThanOrEqual(3);
    expect(frames).toBeLessThanOrEqual((changes?.texts ?? 0) + (changes?.edges ?? 0) + 10);
  });
});

describe("the timers' looks", () => {
  const statuses: HistoryStatus[] = ["done", "not_done", "pomodoro_work", "pomodoro_break"];

  async function hover(app: RunningApp, element: WebElement) {
    await app.driver.actions({ async: true }).move({ origin: element }).perform();
    await app.driver.sleep(400);
  }

  it.each(["light", "dark"])("in the %s look: panel counting and paused, dial in work and break, a heap with a tooltip", async (theme) => {
    const app = await launchApp();
    await useSettings(app, { theme });
    await inPage(
      app.driver,
      async ({ stores }, statuses: HistoryStatus[]) => {
        for (let i = 0; i < 20; i++) {
          await stores.historyStore.add({ status: statuses[i % 4] as HistoryStatus, elapsedTime: 60 * (i + 1) + 0.4, targetTime: 1800, titleSnapshot: `記録 ${String(i + 1)}` });
        }
      },
      statuses,
    );
    await startTyped(app, "企画書のたたき台を作る");
    await (await button(app.driver, "開始")).click();
    await app.driver.sleep(2500);
    const squares = await app.driver.findElements(By.css('[data-testid="history-square"]'));
    expect(squares).toHaveLength(20);
    await hover(app, squares[17] as WebElement);
    const tooltip = await (squares[17] as WebElement).findElement(By.css('[role="tooltip"]'));
    expect(await tooltip.isDisplayed()).toBe(true);
    const lines = await Promise.all((await tooltip.findElements(By.xpath("./div"))).map((line) => line.getText()));
    expect(lines).toEqual(["記録 18", "18:00 · 未完了"]);
    await saveScreenshot(app, `timers-${theme}-counting-work`);

    await (await app.driver.findElement(By.css('button[aria-label="一時停止"]'))).click();
    await (await button(app.driver, "切替")).click();
    await (await button(app.driver, "開始")).click();
    await app.driver.sleep(2500);
    await hover(app, squares[2] as WebElement);
    await saveScreenshot(app, `timers-${theme}-paused-break`);
  });
});
