import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";

import { By, Key } from "selenium-webdriver";
import { afterEach, describe, expect, it } from "vitest";

import { type RunningApp, launchApp, quitLaunchedApps } from "./harness/app";
import { button } from "./harness/controls";
import { xdotool } from "./harness/display";
import { buildDir, displayEnvironment } from "./harness/environment";
import { newUserFolders } from "./harness/folders";
import { startLogind } from "./harness/logind";
import { startMutterIdleMonitor } from "./harness/mutterIdleMonitor";
import { inPage, setLook, waitForFrame } from "./harness/page";
import { useSettings } from "./harness/preferences";
import { waitFor } from "./harness/processes";
import { startReleaseServer } from "./harness/releaseServer";
import { saveScreenshot } from "./harness/screenshot";
import { iconAsShown, startStatusArea } from "./harness/statusArea";
import { waitForCard } from "./harness/updateCard";

afterEach(quitLaunchedApps);

const startRun = (app: RunningApp) =>
  inPage(app.driver, ({ stores }) => {
    stores.taskTimerStore.start({ title: "資料づくり" });
  });

const timers = (app: RunningApp) =>
  inPage(app.driver, ({ stores }) => ({
    task: stores.taskTimerStore.getState(),
    pomodoro: stores.pomodoroStore.getState(),
    away: stores.awayStore.getState(),
  }));

// Polls the page until the task run stops counting; answers the page's clock at that moment.
async function pausedAt(app: RunningApp): Promise<number> {
  return waitFor(
    "the task run to pause",
    // An undefined answer crosses from the page as null.
    async () =>
      (await inPage(app.driver, ({ stores }) => (stores.taskTimerStore.getState().isTimerRunning ? null : Date.now()))) ??
      undefined,
    30_000,
  );
}

const comeBackCard = (app: RunningApp) => app.driver.findElements(By.xpath("//*[@role='status'][.//*[normalize-space()='含める']]"));


describe("the status icon", () => {
  it("shows the time left and a menu in the status area, and its menu drives the timers", async () => {
    const area = await startStatusArea();
    try {
      const app = await launchApp();
      const [item] = await waitFor("Nubo's item to register", async () => {
        const items = await area.items();
        return items.length > 0 ? items : undefined;
      });
      if (item === undefined) throw new Error("no item");
      const idle = await area.show(item);
      expect(idle).toMatchObject({ label: "", title: "Nubo", iconName: "nubo", status: "Active" });
      // What a status area draws for the icon at the sizes panels use is the application icon's
      // SVG drawn at that size, though the program carries PNGs: equal to within one step of
      // rounding in any channel.
      const shown = iconAsShown(idle.iconThemePath, idle.iconName, ["16", "22", "24", "32", "48", "64", "16@2", "22@2", "24@2"]);
      expect(shown.filter(({ maxDifference }) => maxDifference < 0 || maxDifference > 1)).toEqual([]);
      expect(idle.menu.map(({ label, enabled }) => [label, enabled])).toEqual([
        ["ウィンドウを表示", true],
        ["タスクを開始", false],
        ["ポモドーロを開始", true],
        ["終了", true],
      ]);

      await startRun(app);
      const counting = await waitFor("the label to count down", async () => {
        const view = await area.show(item);
        return /^29:5\d$/.test(view.label) ? view : undefined;
      });
      expect(counting.menu[1]).toMatchObject({ label: "タスクを一時停止", enabled: true });

      await area.click(item, 1);
      await waitFor("the run to pause", async () => ((await timers(app)).task.isTimerRunning ? undefined : true));
      await area.click(item, 2);
      await waitFor("the pomodoro to count", async () => ((await timers(app)).pomodoro.isTimerRunning ? true : undefined));
      const pomodoro = await waitFor("the label to show the pomodoro", async () => {
        const view = await area.show(item);
        return /^2[45]:\d\d$/.test(view.label) ? view : undefined;
      });
      expect(pomodoro.menu.map(({ label }) => label)).toEqual(["ウィンドウを表示", "タスクを再開", "ポモドーロを停止", "終了"]);

      // 終了 closes the window as its close button does: the page lets it close, the program ends.
      await area.click(item, 3);
      expect(await app.exitStatus()).toBe(0);
    } finally {
      await area.close();
    }
  });
});

describe("away from the desk", () => {
  it("pauses a counting run when no input came for the set time, and real input brings the come-back card", async () => {
    const app = await launchApp();
    await useSettings(app, { pauseOnIdle: true, idleTime: 3 });
    // No input reaches the display but the test's own: within the idle time the program takes
    // the user for away, and for present again once the pointer moves.
    await waitFor("the user to count as away", async () => ((await timers(app)).away.awaySince === null ? undefined : true));
    xdotool(["mousemove", "5", "5"]);
    await waitFor("the user to count as present", async () => ((await timers(app)).away.awaySince === null ? true : undefined));
    await startRun(app);
    const paused = await pausedAt(app);
    const { task, away } = await timers(app);
    expect(away.awaySince).not.toBeNull();
    const idleEnded = (away.awaySince ?? 0) + 3000;
    console.log(`idle: the run paused ${String(paused - idleEnded)} ms after the idle time ran out`);
    // The run keeps what it counted up to the last input, not the idle seconds after it.
    expect(task.elapsedTime).toBeLessThan(1);
    expect(await comeBackCard(app)).toHaveLength(0);

    await new Promise((resolve) => setTimeout(resolve, 2000));
    xdotool(["mousemove", "200", "200"]);
    const [card] = await waitFor("the come-back card", async () => {
      const cards = await comeBackCard(app);
      return cards.length > 0 ? cards : undefined;
    });
    expect(await card?.getText()).toMatch(/おかえりなさい\s*離席していた 00:0\d をタイマーに含めますか？/);
    const back = await timers(app);
    expect(back.task.isTimerRunning).toBe(true);
    const asked = back.away.taskTimer.unanswered;
    expect(asked).toBeGreaterThan(4);

    await (await button(app.driver, "含める")).click();
    const included = await timers(app);
    expect(included.away.taskTimer.unanswered).toBe(0);
    expect(included.task.elapsedTime).toBeGreaterThan(asked);
    expect(await comeBackCard(app)).toHaveLength(0);
  });

  it("takes the idle time from GNOME's idle monitor where it runs", async () => {
    const monitor = await startMutterIdleMonitor();
    try {
      const app = await launchApp();
      await useSettings(app, { pauseOnIdle: true, idleTime: 3 });
      await waitFor("an idle watch of 3 s", () => monitor.watches().includes(3000) || undefined);
      await startRun(app);
      // The X server sees no input all this while; only the monitor's word counts.
      await new Promise((resolve) => setTimeout(resolve, 4000));
      expect((await timers(app)).task.isTimerRunning).toBe(true);

      const fired = await monitor.fire("idle");
      const paused = await pausedAt(app);
      console.log(`idle monitor: the run paused within ${(paused - fired).toFixed(0)} ms of the watch firing`);
      // The absence began with the last input, the idle time before the watch fired.
      expect((await timers(app)).task.elapsedTime).toBeLessThan(2);
      await monitor.fire("active");
      await waitFor("the come-back card", async () => ((await comeBackCard(app)).length > 0 ? true : undefined));
    } finally {
      await monitor.close();
    }
  });

  it("pauses on logind's lock signal and asks on unlock, the card stacked above the update notice; both looks", async () => {
    const logind = await startLogind();
    const folders = newUserFolders();
    const server = await startReleaseServer(path.join(folders.root, "release-server"));
    try {
      const app = await launchApp({ folders, env: { ...server.appEnvironment, DBUS_SYSTEM_BUS_ADDRESS: logind.address } });
      await waitForCard(app, "アプリを閉じても更新されます");
      await waitFor("the program to ask logind for its session", () => logind.asked() || undefined);
      await startRun(app);
      await new Promise((resolve) => setTimeout(resolve, 1500));
      const locked = await logind.setLocked(true);
      const paused = await pausedAt(app);
      console.log(`lock: the run paused within ${(paused - locked).toFixed(0)} ms of the lock signal`);
      const { task } = await timers(app);
      expect(task.elapsedTime).toBeGreaterThan(1);
      expect(task.elapsedTime).toBeLessThan(3);

      await new Promise((resolve) => setTimeout(resolve, 2000));
      await logind.setLocked(false);
      await waitFor("the come-back card", async () => ((await comeBackCard(app)).length > 0 ? true : undefined));
      await waitForFrame(app.driver);
      // Both cards in the corner of the 800 × 600 window, the later one above, neither covering the other.
      const cards = await inPage(app.driver, () =>
        [...document.querySelectorAll("[role=status]")].map((card) => {
          const { top, bottom, right } = card.getBoundingClientRect();
          return { top, bottom, right, text: card.textContent };
        }),
      );
      expect(cards.map((card) => card.text.slice(0, 5))).toEqual(["おかえりな", "更新があり"]);
      const [comeBack, update] = cards as [(typeof cards)[number], (typeof cards)[number]];
      expect([comeBack.right, update.right, update.bottom]).toEqual([784, 784, 584]);
      expect(comeBack.bottom).toBeLessThanOrEqual(update.top - 12);
      for (const theme of ["light", "dark"] as const) {
        await setLook(app.driver, theme);
        await saveScreenshot(app, `come-back-card-${theme}`);
      }
      const before = (await timers(app)).task.elapsedTime;
      await (await button(app.driver, "含めない")).click();
      const after = await timers(app);
      expect(after.away.taskTimer.unanswered).toBe(0);
      expect(after.task.elapsedTime).toBeLessThan(before + 1);
    } finally {
      await logind.close();
      await server.close();
    }
  });
});

describe("start at login", () => {
  it("writes and removes the autostart entry from the settings, an entry desktop-file-validate accepts", async () => {
    const app = await launchApp();
    const entry = path.join(app.folders.config, "autostart", "org.example.nubo.desktop");
    await (await button(app.driver, "設定")).click();
    const toggle = await waitFor("the switch to read the entry", async () => {
      const found = await app.driver.findElement(By.xpath("//button[@role='switch'][normalize-space()='ログイン時に起動']"));
      return (await found.isEnabled()) ? found : undefined;
    });
    await toggle.click();
    await waitFor("the entry", () => existsSync(entry) || undefined);
    await waitFor("the switch to show it", async () => ((await toggle.getAttribute("aria-checked")) === "true") || undefined);
    execFileSync("desktop-file-validate", [entry]);
    expect(readFileSync(entry, "utf8")).toMatch(/^Exec=\S*nubo-automation --autostart$/m);

    // The away section and the start-up switch, in both looks.
    await (await button(app.driver, "操作がない時に一時停止")).click();
    await app.driver.executeScript("arguments[0].scrollIntoView({block: 'end'})", toggle);
    for (const theme of ["light", "dark"] as const) {
      await setLook(app.driver, theme);
      await saveScreenshot(app, `away-settings-${theme}`);
    }

    // From the keyboard: the switch takes the focus, shows it, and Space turns it off.
    await toggle.sendKeys(Key.SPACE);
    await waitFor("the entry to go", () => (existsSync(entry) ? undefined : true));
    await waitFor("the switch to show it gone", async () => ((await toggle.getAttribute("aria-checked")) === "false") || undefined);
    await waitForFrame(app.driver);
    await saveScreenshot(app, "autostart-switch-focused-dark");
  });

  it("starts from the entry without taking the focus", async () => {
    // What a window manager reads before it focuses a new window: a user time of 0 says no.
    const userTime = async (app: RunningApp) => {
      const [window] = await waitFor("the program's window", () => {
        const found = xdotool(["search", "--onlyvisible", "--pid", String(app.pid)]).trim().split("\n");
        return found[0] ? found : undefined;
      });
      return execFileSync("xprop", ["-id", window ?? "", "_NET_WM_USER_TIME"], { env: displayEnvironment(), encoding: "utf8" });
    };
    const folders = newUserFolders();
    const atLogin = path.join(folders.root, "as-autostart.sh");
    writeFileSync(atLogin, `#!/bin/sh\nexec "${path.join(buildDir(), "nubo-automation")}" --autostart "$@"\n`, { mode: 0o755 });
    const started = await launchApp({ folders, program: atLogin });
    await waitFor("the page", async () => ((await started.driver.getCurrentUrl()).startsWith("nubo://") ? true : undefined));
    await waitForFrame(started.driver);
    expect(await userTime(started)).toMatch(/= 0$/m);
    await quitLaunchedApps();

    const opened = await launchApp();
    expect(await userTime(opened)).not.toMatch(/= 0$/m);
  });
});
