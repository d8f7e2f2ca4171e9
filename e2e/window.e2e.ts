import { mkdirSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";

import { By, Key, Origin, type WebDriver } from "selenium-webdriver";
import { afterEach, describe, expect, it } from "vitest";

import type { Alerts } from "../timers/alerts";
import type * as AlertsModule from "../timers/alerts";
import { type RunningApp, launchApp, quitLaunchedApps } from "./harness/app";
import { button } from "./harness/controls";
import { sendCloseRequest } from "./harness/display";
import { newUserFolders, type UserFolders } from "./harness/folders";
import { watchNotifications } from "./harness/notifications";
import { fadesEnded, inPage, loadModuleIntoPage, waitForFrame } from "./harness/page";
import { startPortalSettings } from "./harness/portal";
import { waitFor } from "./harness/processes";
import { type PixelWatch, type Rgb, sameColour, watchPixel } from "./harness/screenPixel";
import { saveScreenshot } from "./harness/screenshot";
import { soundStatistics, startSoundServer } from "./harness/sound";

declare global {
  interface Window {
    nuboAlerts?: typeof AlertsModule;
    testAlerts?: Alerts;
  }
}

afterEach(quitLaunchedApps);

// The surface of the main view in both looks, as the screen shows it.
const lightSurface: Rgb = [229, 231, 235];
const darkSurface: Rgb = [9, 33, 42];
const darkSurfaceCss = "rgb(9, 33, 42)";
// A point in the left column below the current task, where the task list panel shows its surface.
const surfacePoint = [300, 500] as const;

async function pageState(driver: WebDriver) {
  return inPage(driver, () => ({
    theme: document.documentElement.getAttribute("data-theme"),
    prefersDark: matchMedia("(prefers-color-scheme: dark)").matches,
    background: getComputedStyle(document.querySelector("main") as Element).backgroundColor,
    keys: Object.keys(localStorage).sort(),
  }));
}

const settingsDocument = (driver: WebDriver) => inPage(driver, () => localStorage.getItem("settings"));
const stepper = (driver: WebDriver, label: string) => driver.findElement(By.css(`[role=group][aria-label="${label}"]`));

async function openSettings(app: RunningApp) {
  await (await button(app.driver, "設定")).click();
  await app.driver.findElement(By.css("[role=dialog]"));
  await waitForFrame(app.driver);
}

async function screenShows(screen: PixelWatch, colour: Rgb, sinceMs = 0) {
  await waitFor(
    "the screen to show the colour",
    () => screen.changes().some(({ atMs, colour: seen }) => atMs > sinceMs && sameColour(seen, colour)) || undefined,
  );
}

async function restart(app: RunningApp, env: Record<string, string> = {}): Promise<RunningApp> {
  sendCloseRequest(app.pid);
  expect(await app.exitStatus()).toBe(0);
  return launchApp({ folders: app.folders, env });
}

describe("the main window's look", () => {
  it('starts with the theme "system" and writes no settings until one changes', async () => {
    const app = await launchApp();
    const state = await pageState(app.driver);
    expect(state.theme).toBe("system");
    // Reading the task list records which tasks are hidden or collapsed, and the update flow
    // notes the running version; no store's document is written.
    expect(state.keys.filter((key) => key !== "taskListVisibility" && key !== "nubo:lastVersion")).toEqual([]);
    await openSettings(app);
    expect(await settingsDocument(app.driver)).toBeNull();
    await (await button(app.driver, "ライト")).click();
    expect(JSON.parse((await settingsDocument(app.driver)) ?? "null")).toEqual({
      state: {
        theme: "light",
        notificationVolume: 0.5,
        taskTargetTime: 1800,
        pomodoroWorkTime: 1500,
        pomodoroBreakTime: 300,
        pomodoroLongBreakTime: 3600,
        pauseOnLock: true,
        pauseOnIdle: false,
        idleTime: 300,
      },
      version: 0,
    });
  });

  it('draws its first frame dark from a stored "dark", also when the database cannot be opened', async () => {
    const folders = newUserFolders();
    const first = await launchApp({ folders });
    await inPage(first.driver, () => { localStorage.setItem("settings", '{"state":{"theme":"dark"},"version":0}'); });
    sendCloseRequest(first.pid);
    expect(await first.exitStatus()).toBe(0);
    // A file where the database folder belongs: every storage request fails.
    rmSync(path.join(folders.config, "Nubo"), { recursive: true, force: true });
    writeFileSync(path.join(folders.config, "Nubo"), "not a folder");

    const screen = await watchPixel(...surfacePoint);
    const surfacesSeen = () =>
      screen.changes().filter(({ colour }) => sameColour(colour, lightSurface) || sameColour(colour, darkSurface));
    let second: RunningApp;
    try {
      second = await launchApp({ folders });
      const state = await pageState(second.driver);
      expect(state.theme).toBe("dark");
      expect(state.background).toBe(darkSurfaceCss);
      expect(await (await button(second.driver, "設定")).isDisplayed()).toBe(true);
      // The page has drawn its frame; the X screen shows it a moment later on a loaded machine.
      await waitFor("a surface colour on the screen", () => surfacesSeen().length > 0 || undefined);
    } finally {
      await screen.close();
    }
    // On screen, the first colour of either look is already the dark one.
    const surfaces = surfacesSeen();
    expect(surfaces.every(({ colour }) => sameColour(colour, darkSurface))).toBe(true);
  });

  it('follows the desktop\'s dark preference from the first frame and while it runs, with the theme "system"', async () => {
    const portal = await startPortalSettings(1);
    const screen = await watchPixel(...surfacePoint);
    try {
      const app = await launchApp();
      expect(portal.answers()).toEqual(["answered ReadOne 1"]);
      await fadesEnded(app.driver);
      expect(await pageState(app.driver)).toMatchObject({
        theme: "system",
        prefersDark: true,
        background: darkSurfaceCss,
      });
      // The desktop was asked before the page loaded: no light frame came first.
      const surfaces = screen
        .changes()
        .filter(({ colour }) => sameColour(colour, lightSurface) || sameColour(colour, darkSurface));
      expect(surfaces[0]?.colour).toEqual(darkSurface);
      await saveScreenshot(app, "window-dark");
      await openSettings(app);
      await saveScreenshot(app, "settings-dialog-dark");
      await (await app.driver.findElement(By.css('[aria-label="閉じる"]'))).click();

      const switches: { to: string; firstChangeMs: number; settledMs: number }[] = [];
      for (const [scheme, surface] of [
        [2, lightSurface],
        [1, darkSurface],
        // No preference leaves GTK's own, which is light here.
        [0, lightSurface],
        [1, darkSurface],
        [2, lightSurface],
      ] as const) {
        const emittedAt = await portal.setColorScheme(scheme);
        await screenShows(screen, surface, emittedAt);
        const after = screen.changes().filter(({ atMs }) => atMs > emittedAt);
        const reached = after.find(({ colour }) => sameColour(colour, surface));
        switches.push({
          to: ["no preference", "dark", "light"][scheme] ?? "",
          firstChangeMs: Math.round((after[0]?.atMs ?? 0) - emittedAt),
          settledMs: Math.round((reached?.atMs ?? 0) - emittedAt),
        });
        expect((await pageState(app.driver)).prefersDark).toBe(scheme === 1);
        await fadesEnded(app.driver);
      }
      expect((await pageState(app.driver)).theme).toBe("system");
      console.log(
        "desktop preference change to the switched look (ms, signal sent to the screen's first changed frame / to the final colour)",
      );
      console.table(switches);
      await saveScreenshot(app, "window-light");
      await openSettings(app);
      await saveScreenshot(app, "settings-dialog-light");
    } finally {
      await screen.close();
      await portal.close();
    }
  });
});

describe("the settings dialog", () => {
  it("saves every change at once and brings it back after a restart", async () => {
    const folders: UserFolders = newUserFolders();
    let app = await launchApp({ folders });
    await inPage(app.driver, () => { localStorage.setItem("taskListSettings", "{}"); });
    await openSettings(app);
    const stored = async () =>
      (JSON.parse((await settingsDocument(app.driver)) ?? "{}") as { state?: Record<string, unknown> }).state;

    await (await button(app.driver, "ダーク")).click();
    expect(await stored()).toMatchObject({ theme: "dark" });
    expect((await pageState(app.driver)).theme).toBe("dark");
    const slider = await app.driver.findElement(By.css('input[type="range"]'));
    await slider.sendKeys(Key.ARROW_RIGHT, Key.ARROW_RIGHT);
    expect(await stored()).toMatchObject({ notificationVolume: 0.7 });
    expect(await app.driver.findElement(By.xpath("//*[normalize-space()='70%']")).isDisplayed()).toBe(true);
    const press = async (label: string, name: "減らす" | "増やす", times: number) => {
      const buttons = await stepper(app.driver, label);
      for (let i = 0; i < times; i++) await (await buttons.findElement(By.css(`[aria-label="${name}"]`))).click();
    };
    await press("タスクタイマー", "減らす", 1);
    await press("休憩時間", "増やす", 7);
    await press("長時間休憩", "減らす", 20);
    expect(await stored()).toMatchObject({ taskTargetTime: 1500, pomodoroBreakTime: 1800, pomodoroLongBreakTime: 60 });
    expect(await (await stepper(app.driver, "休憩時間")).getText()).toBe("30分");

    // A click inside the panel leaves it open, a click on the dimmed area closes it.
    await (await app.driver.findElement(By.css("[role=dialog] h2"))).click();
    await app.driver.actions().move({ x: 10, y: 10, origin: Origin.VIEWPORT }).click().perform();
    await waitFor("the dialog to close", async () =>
      (await app.driver.findElements(By.css("[role=dialog]"))).length === 0 ? true : undefined,
    );
    const before = await settingsDocument(app.driver);

    app = await restart(app);
    expect(await settingsDocument(app.driver)).toBe(before);
    const state = await pageState(app.driver);
    expect(state.theme).toBe("dark");
    expect(state.keys).not.toContain("taskListSettings");
    await openSettings(app);
    expect(await (await stepper(app.driver, "タスクタイマー")).getText()).toBe("25分");
    expect(await (await stepper(app.driver, "長時間休憩")).getText()).toBe("1分");
    expect(await app.driver.findElement(By.xpath("//*[normalize-space()='70%']")).isDisplayed()).toBe(true);
  });
});

describe("alerts", () => {
  it("plays the chime out loud at volume 1 and silently at 0", async () => {
    const folders = newUserFolders();
    const sound = await startSoundServer(folders.root);
    try {
      const app = await launchApp({ folders, env: sound.env });
      await openSettings(app);
      const slider = await app.driver.findElement(By.css('input[type="range"]'));
      const test = await button(app.driver, "テスト");
      const recordings = path.join(folders.root, "recordings");
      mkdirSync(recordings);
      const heard: Record<string, { rms: number; seconds: number }> = {};
      for (const [volume, key] of [
        ["1", Key.END],
        ["0", Key.HOME],
      ] as const) {
        await slider.sendKeys(key);
        const file = await sound.record(path.join(recordings, `volume-${volume}.wav`), 3500, () => test.click());
        heard[volume] = soundStatistics(file);
      }
      // The idle null sink passes nothing to its monitor, so a recording lasts about as long as
      // something played: the whole chime is about 1.9 s.
      expect(heard["1"]?.seconds).toBeGreaterThan(1.5);
      expect(heard["1"]?.rms).toBeGreaterThan(0.02);
      expect(heard["0"]?.rms).toBeLessThan(0.0005);
    } finally {
      await sound.close();
    }
  });

  it("shows an alert's notification with its title and body, the chime playing with it", async () => {
    const folders = newUserFolders();
    const sound = await startSoundServer(folders.root);
    try {
      const app = await launchApp({ folders, env: sound.env });
      const watch = await watchNotifications(folders);
      try {
        await loadModuleIntoPage(app.driver, "timers/alerts.ts", "nuboAlerts");
        await inPage(app.driver, () => {
          const { createAlerts, chimePlayer, hostNotifications } = window.nuboAlerts as typeof AlertsModule;
          window.testAlerts = createAlerts({ player: chimePlayer(), volume: () => 1, ...hostNotifications() });
        });
        // At once: the player fetches its clip at the first play.
        const file = await sound.record(path.join(folders.root, "alert.wav"), 3500, async () => {
          await inPage(app.driver, () => window.testAlerts?.showAlert("休憩完了", "作業を再開しましょう"));
        });
        await waitFor("the Notify call", () => (watch.calls().includes("作業を再開しましょう") ? true : undefined));
        expect(watch.calls()).toContain('string "休憩完了"');
        expect(soundStatistics(file).rms).toBeGreaterThan(0.02);
      } finally {
        await watch.close();
      }
    } finally {
      await sound.close();
    }
  });
});
