// Typing while sync applies another device's large batch: key to painted frame on an instance
// whose list holds 10,000 tasks, at rest and while a pass applies 10,000 title edits another
// instance published through a shared folder, and how long that apply took, from the pass's
// start to the list showing the edits. Keys come from xdotool as real X key events, at a steady
// pace whatever the page is doing.
import { execFile } from "node:child_process";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { promisify } from "node:util";

import type { WebDriver } from "selenium-webdriver";
import { afterAll, it } from "vitest";

import { quitLaunchedApps, type RunningApp } from "../harness/app";
import { focusWindow } from "../harness/display";
import { displayEnvironment } from "../harness/environment";
import { putCaret } from "../harness/outline";
import { inPage, reload, waitForFrame } from "../harness/page";
import { waitFor } from "../harness/processes";
import { useSecretService } from "../harness/secretService";
import { callSync, execute, folderPlace, insertTasks, startDevice, waitForTask } from "../harness/syncDevices";
import { installRecorder, percentile, type Sample } from "./keyFrames";

const TASKS = 10_000;
const LAST = `bulk-${String(TASKS).padStart(5, "0")}`;
const REST_KEYS = Number(process.env.NUBO_BENCH_KEY_SAMPLES ?? 60);
const KEY_INTERVAL_MS = 50;
// The task typed into; the other instance edits every task but this one.
const TYPED = "bulk-00001";

const scratch = useSecretService("nubo-sync-bench-");
afterAll(quitLaunchedApps);

interface Stall {
  at: number;
  gap: number;
}

declare global {
  interface Window {
    syncApply?: { start: number; passEnd?: number; listEnd?: number };
    stalls?: Stall[];
  }
}

const pressKey = promisify(execFile);

/**
 * Presses "x" every KEY_INTERVAL_MS until `until` answers true, without waiting for the page,
 * and answers when each press had reached the X server (xdotool has ended), in epoch ms. One
 * press at a time, as the X server drops a press of a key that another press holds down.
 */
async function typeUntil(until: () => Promise<boolean>): Promise<number[]> {
  const sent: number[] = [];
  while (!(await until())) {
    const press = pressKey("xdotool", ["key", "x"], { env: displayEnvironment() }).then(() => sent.push(Date.now()));
    await Promise.all([press, new Promise((resolve) => setTimeout(resolve, KEY_INTERVAL_MS))]);
  }
  return sent;
}

// The page's main thread, watched by a timer every 5 ms: each stretch longer than 50 ms in which
// it could not run, by its start and length. A slow key without one was held up outside the page.
const watchStalls = (driver: WebDriver) =>
  inPage(driver, () => {
    const stalls: Stall[] = (window.stalls = []);
    let last = performance.now();
    setInterval(() => {
      const now = performance.now();
      if (now - last > 50) stalls.push({ at: last, gap: now - last });
      last = now;
    }, 5);
  });

/**
 * The key presses as the page saw them, in order, with when each was sent: from there to the
 * frame painted after it, in epoch ms. The event's own time stamp is not used: a key that
 * waits while the page is busy is stamped only when the page takes it.
 */
async function keysSeen(driver: WebDriver, sent: readonly number[]): Promise<{ sent: number; painted: number }[]> {
  const samples: Sample[] = await waitFor("every key to be painted", async () => {
    const seen = await inPage(driver, () => window.samples ?? []);
    return seen.length >= sent.length ? seen : undefined;
  });
  const origin = await inPage(driver, () => performance.timeOrigin);
  return sent.map((at, k) => ({ sent: at, painted: origin + (samples[k]?.painted ?? Number.NaN) }));
}

function row(name: string, keys: readonly { sent: number; painted: number }[], stalls: readonly Stall[], from: number, to: number) {
  const times = keys.filter((key) => key.sent >= from && key.sent <= to).map((key) => key.painted - key.sent);
  const longest = Math.max(0, ...stalls.filter((stall) => stall.at >= from && stall.at <= to).map((stall) => stall.gap));
  return {
    figure: name,
    keys: times.length,
    "median ms": percentile(times, 50).toFixed(1),
    "p95 ms": percentile(times, 95).toFixed(1),
    "max ms": Math.max(...times).toFixed(1),
    "longest page stall ms": longest.toFixed(0),
  };
}

it("prints key to painted frame while a pass applies 10,000 edits from another instance", async () => {
  const shared = path.join(scratch, "shared");
  mkdirSync(shared, { recursive: true });
  const place = folderPlace(shared, "朝のコーヒー");
  const writer: RunningApp = await startDevice(place, "create");
  const typist: RunningApp = await startDevice(place, "join");

  await insertTasks(writer, "bulk", TASKS, "タスク");
  await callSync(writer, "syncNow");
  await waitForTask(typist, LAST, Date.now());
  // The other instance retitles every task but the typed one and publishes it, then leaves:
  // one window on the display, which has the keyboard.
  await execute(writer, `UPDATE tasks SET title = title || ' 改' WHERE id != '${TYPED}'`);
  await callSync(writer, "syncNow");
  await writer.quit();

  // A fresh page on the 10,000 tasks, the caret at the end of the first title.
  await reload(typist.driver);
  await waitFor("the list", async () => ((await inPage(typist.driver, (_, id: string) => document.getElementById(`task-${id}`) !== null, TYPED)) ? true : undefined));
  focusWindow(typist.pid);
  await putCaret(typist.driver, TYPED, "タスク 1".length);
  await waitForFrame(typist.driver);
  await watchStalls(typist.driver);
  const origin = await inPage(typist.driver, () => performance.timeOrigin);

  await installRecorder(typist.driver);
  let pressed = 0;
  const atRest = await keysSeen(typist.driver, await typeUntil(() => Promise.resolve(pressed++ >= REST_KEYS)));

  await installRecorder(typist.driver);
  await inPage(typist.driver, ({ host, stores }, last: string) => {
    const apply: NonNullable<Window["syncApply"]> = (window.syncApply = { start: performance.now() });
    const unsubscribe = stores.taskStore.subscribe(() => {
      const task = stores.taskStore.getState().taskList.find((candidate) => candidate.id === last);
      if (!task?.title.endsWith(" 改")) return;
      apply.listEnd = performance.now();
      unsubscribe();
    });
    void host.invoke("sync", "syncNow", {}).then(() => {
      apply.passEnd = performance.now();
    });
  }, LAST);
  // Keys through the whole apply, and a few after it.
  let after = 0;
  const sent = await typeUntil(async () => {
    const apply = await inPage(typist.driver, () => window.syncApply);
    return apply?.listEnd !== undefined && ++after > 10;
  });
  const duringApply = await keysSeen(typist.driver, sent);
  const apply = await inPage(typist.driver, () => window.syncApply);
  const stalls = (await inPage(typist.driver, () => window.stalls ?? [])).map((stall) => ({ ...stall, at: origin + stall.at }));
  const [start, passEnd, listEnd] = [apply?.start, apply?.passEnd, apply?.listEnd].map((at) => origin + (at ?? Number.NaN)) as [number, number, number];

  console.log(`sync apply, real window, ${String(TASKS)} tasks; a key every ${String(KEY_INTERVAL_MS)} ms or slower through xdotool, from the key in the X server to the frame painted after it`);
  // Where a slow key's time may go: the host's pass writing the rows on its own connection, or
  // the page reading them back into the list.
  console.table([
    row("keystroke at rest", atRest, stalls, atRest[0]?.sent ?? 0, atRest.at(-1)?.painted ?? 0),
    row("keystroke during the whole apply", duringApply, stalls, start, listEnd),
    row("… while the host's pass writes the rows", duringApply, stalls, start, passEnd),
    row("… while the list reads them back", duringApply, stalls, passEnd, listEnd),
  ]);
  console.table([
    {
      figure: "apply of 10,000 title edits",
      "pass ms": (passEnd - start).toFixed(0),
      "until the list shows them ms": (listEnd - start).toFixed(0),
    },
  ]);
}, 600_000);
