import { readFileSync } from "node:fs";

import { afterEach, it } from "vitest";

import { By, Key } from "selenium-webdriver";

import { type RunningApp, launchApp, quitLaunchedApps } from "../harness/app";
import { countFrames } from "../harness/display";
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
async function cpuShare(app: RunningApp, seconds: number): Promise<[string, number][]> {
  const members = processTree(app.pid).filter((pid) => /nubo|WebKit/.test(comm(pid)));
  const before = members.map(cpuTicks);
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  return members.map((pid, i) => [comm(pid), ((cpuTicks(pid) - (before[i] ?? 0)) / 100 / seconds) * 100]);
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

interface Load {
  /** Percent of one core: the UI process, WebKit's web process, and every process together. */
  ui: number;
  web: number;
  cpu: number;
  fps: number;
}

// CPU of the program's processes and frames drawn to the screen over the same seconds.
async function cpuAndFrames(app: RunningApp, seconds: number): Promise<Load> {
  const [cpu, frames] = await Promise.all([cpuShare(app, seconds), countFrames(seconds)]);
  const share = (name: RegExp) => cpu.filter(([command]) => name.test(command)).reduce((sum, [, value]) => sum + value, 0);
  return { ui: share(/^nubo/), web: share(/WebKitWebProces/), cpu: share(/./), fps: frames / seconds };
}

// Each state is read once it has settled: a timer runs all day, and its first seconds are spent
// compiling the code its ticks run, as the floor's are.
function settle(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 10_000));
}

// The floor: the same host and window showing a bare page whose one text changes once a second,
// the least any counting timer could cost. The timers' figures are read against it.
it("prints CPU and frames of an idle window while the timers count, beside a bare page that changes one text a second", async () => {
  const seconds = 20;
  const floorApp = await launchApp();
  await inPage(floorApp.driver, () => {
    document.body.innerHTML = '<p id="tick" style="font: 24px monospace">0</p>';
    let count = 0;
    setInterval(() => {
      count += 1;
      (document.getElementById("tick") as HTMLElement).textContent = String(count);
    }, 1000);
  });
  await settle();
  const floor = await cpuAndFrames(floorApp, seconds);
  await quitLaunchedApps();

  const app = await launchApp();
  await settle();
  const idle = await cpuAndFrames(app, seconds);
  await startTask(app);
  await inPage(app.driver, () => { (document.activeElement as HTMLElement | null)?.blur(); });
  await settle();
  const task = await cpuAndFrames(app, seconds);
  await inPage(app.driver, ({ stores }) => { stores.pomodoroStore.start(); });
  await settle();
  const both = await cpuAndFrames(app, seconds);

  const row = (state: string, { ui, web, cpu, fps }: Load) => ({
    state,
    "UI process, %": ui.toFixed(2),
    "web process, %": web.toFixed(2),
    "CPU, % of one core": cpu.toFixed(2),
    "× floor": (cpu / floor.cpu).toFixed(2),
    "frames a second": fps.toFixed(2),
  });
  console.log(`percent of one core (all: the program's processes together), window untouched, ${String(seconds)} s each (goal: counting ≤ 1.5 × floor)`);
  console.table([
    row("floor: bare page, one text a second", floor),
    row("no timer", idle),
    row("a task run counting", task),
    row("task run and pomodoro counting", both),
  ]);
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
