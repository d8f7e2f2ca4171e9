import { readFileSync } from "node:fs";

import { afterEach, it } from "vitest";

import { By, Key } from "selenium-webdriver";

import { type RunningApp, launchApp, quitLaunchedApps } from "../harness/app";
import { spedUpClock } from "../harness/fakeClock";
import { newUserFolders } from "../harness/folders";
import { inPage, waitForFrame } from "../harness/page";
import { useSettings } from "../harness/preferences";
import { waitFor } from "../harness/processes";
import { processTree } from "../harness/processStats";
import { historyRows, waitForHistory } from "../harness/timers";

afterEach(quitLaunchedApps);

declare global {
  interface Window {
    runStarts?: number[];
  }
}

// The instants of the first run and of the run the time-up started, on the page's own clock.
async function watchTimeUp(app: RunningApp): Promise<void> {
  await inPage(app.driver, ({ stores: { taskTimerStore: timer } }) => {
    const runs: number[] = (window.runStarts = []);
    timer.subscribe(() => {
      const started = timer.getState()._startedAt;
      if (started !== null && !runs.includes(started)) runs.push(started);
    });
  });
}

async function startTask(app: RunningApp): Promise<void> {
  await (await app.driver.findElement(By.css('input[placeholder="何をする？"]'))).sendKeys("計測", Key.ENTER);
}

async function timeUpFigures(app: RunningApp, target: number) {
  const [row] = await waitForHistory(app, 1, (target + 60) * 1000);
  const runs = await waitFor("the next run", async () => {
    const started = await inPage(app.driver, () => window.runStarts ?? []);
    return started.length >= 2 ? started : undefined;
  });
  return {
    target,
    "time-up lateness (ms)": (runs[1] ?? 0) - ((runs[0] ?? 0) + target * 1000),
    "recorded elapsed (s)": row?.elapsed_time,
  };
}

// CPU time of a process in clock ticks (user + system), from /proc.
function cpuTicks(pid: number): number {
  const stat = readFileSync(`/proc/${String(pid)}/stat`, "utf8");
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  return Number(fields[11]) + Number(fields[12]);
}

function comm(pid: number): string {
  return readFileSync(`/proc/${String(pid)}/comm`, "utf8").trim();
}

// Percent of one core used by each process of the program over `seconds` of idle window.
async function cpuShare(app: RunningApp, seconds: number): Promise<Record<string, string>> {
  const members = processTree(app.pid).filter((pid) => /nubo|WebKit/.test(comm(pid)));
  const before = members.map(cpuTicks);
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  return Object.fromEntries(members.map((pid, i) => [comm(pid), (((cpuTicks(pid) - (before[i] ?? 0)) / 100 / seconds) * 100).toFixed(2)]));
}

it("prints the time-up's lateness and the recorded elapsed time of a ten-minute run on a clock ten times faster", async () => {
  const folders = newUserFolders();
  const app = await launchApp({ folders, program: spedUpClock(folders, 10) });
  await app.driver.manage().setTimeouts({ script: 600_000 });
  await waitFor("the page", async () => ((await app.driver.getCurrentUrl()).startsWith("nubo://") ? true : undefined));
  await waitForFrame(app.driver);
  await useSettings(app, { taskTargetTime: 600 });
  await watchTimeUp(app);
  await startTask(app);
  console.log("ten-minute target, program clock ×10 (a late real millisecond counts ten times)");
  console.table([await timeUpFigures(app, 600)]);
});

// The web process paints every frame of the bar's and the dial's 500 ms linear animations. Under
// Xvfb WebKit composites each frame in software; the second pass, with compositing off, shows
// how much of the figure that is.
it.each([
  ["composited (the default)", {}],
  ["compositing off", { WEBKIT_DISABLE_COMPOSITING_MODE: "1" }],
])("prints CPU use of an idle window while the timers count, %s", async (mode, env) => {
  const app = await launchApp({ env });
  await new Promise((resolve) => setTimeout(resolve, 3000));
  const idle = await cpuShare(app, 15);
  await startTask(app);
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const task = await cpuShare(app, 20);
  await inPage(app.driver, ({ stores }) => { stores.pomodoroStore.start(); });
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const both = await cpuShare(app, 20);
  console.log(`percent of one core, window untouched, ${mode}`);
  console.table(Object.keys(idle).map((name) => ({ process: name, "no timer": idle[name], "task timer": task[name], "task timer and pomodoro": both[name] })));
});

it("prints the time-up's lateness and the recorded elapsed time of a one-minute run on the real clock", async () => {
  const app = await launchApp();
  await useSettings(app, { taskTargetTime: 60 });
  await watchTimeUp(app);
  await startTask(app);
  console.log("one-minute target, real clock");
  console.table([await timeUpFigures(app, 60)]);
  if ((await historyRows(app)).length !== 1) throw new Error("expected exactly one record");
});
