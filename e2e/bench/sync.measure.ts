// Typing while sync applies another device's large batch: key to painted frame on an instance
// whose list holds 10,000 tasks, at rest and while a pass applies 10,000 title edits another
// instance published through a shared folder, and how long that apply took, from the pass's
// start to the list showing the edits. Keys come from xdotool as real X key events, at a steady
// pace whatever the page is doing.
import { execFile } from "node:child_process";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { promisify } from "node:util";

import { afterAll, it } from "vitest";

import { quitLaunchedApps, type RunningApp } from "../harness/app";
import { displayEnvironment } from "../harness/environment";
import { focusWindow } from "../harness/display";
import { putCaret } from "../harness/outline";
import { inPage, reload, waitForFrame } from "../harness/page";
import { waitFor } from "../harness/processes";
import { useSecretService } from "../harness/secretService";
import { callSync, execute, folderPlace, insertTasks, startDevice, waitForTask } from "../harness/syncDevices";
import { installRecorder, percentile, type Sample } from "./keyFrames";

const TASKS = 10_000;
const REST_KEYS = Number(process.env.NUBO_BENCH_KEY_SAMPLES ?? 60);
const KEY_INTERVAL_MS = 50;
// The task typed into; the other instance edits every task but this one.
const TYPED = "bulk-00001";

const scratch = useSecretService("nubo-sync-bench-");
afterAll(quitLaunchedApps);

declare global {
  interface Window {
    syncApply?: { start: number; passEnd?: number; listEnd?: number };
  }
}

const pressKey = promisify(execFile);

/**
 * Presses "x" every KEY_INTERVAL_MS until `until` answers true, without waiting for the page:
 * xdotool ends once the X server has the key. One press at a time, as the X server drops a
 * press of a key that another press holds down.
 */
async function typeUntil(until: () => Promise<boolean>): Promise<void> {
  while (!(await until())) {
    await Promise.all([pressKey("xdotool", ["key", "x"], { env: displayEnvironment() }), new Promise((resolve) => setTimeout(resolve, KEY_INTERVAL_MS))]);
  }
}

const keyToFrame = (samples: readonly Sample[]) => samples.map((sample) => sample.painted - sample.start);

function row(name: string, times: number[]): Record<string, string | number> {
  return {
    figure: name,
    keys: times.length,
    "median ms": percentile(times, 50).toFixed(1),
    "p95 ms": percentile(times, 95).toFixed(1),
    "max ms": Math.max(...times).toFixed(1),
  };
}

it("prints key to painted frame while a pass applies 10,000 edits from another instance", async () => {
  const shared = path.join(scratch, "shared");
  mkdirSync(shared, { recursive: true });
  const place = folderPlace(shared, "朝のコーヒー");
  const writer: RunningApp = await startDevice(place);
  const typist: RunningApp = await startDevice(place);

  await insertTasks(writer, "bulk", TASKS, "タスク");
  await callSync(writer, "syncNow");
  await waitForTask(typist, `bulk-${String(TASKS).padStart(5, "0")}`, Date.now());
  // The other instance retitles every task but the typed one and publishes it, then leaves:
  // one window on the display, which has the keyboard.
  await execute(writer, `UPDATE tasks SET title = title || ' 改' WHERE id != '${TYPED}'`);
  await callSync(writer, "syncNow");
  await writer.quit();

  // A fresh page on the 10,000 tasks, the caret at the end of the first title.
  await reload(typist.driver);
  await waitFor("the list", async () => ((await inPage(typist.driver, () => document.getElementById("task-bulk-00001") !== null)) ? true : undefined));
  focusWindow(typist.pid);
  await putCaret(typist.driver, TYPED, "タスク 1".length);
  await waitForFrame(typist.driver);

  await installRecorder(typist.driver);
  let atRestSent = 0;
  await typeUntil(() => Promise.resolve(atRestSent++ >= REST_KEYS));
  const atRest = await waitFor("the keys at rest", async () => {
    const samples = await inPage(typist.driver, () => window.samples ?? []);
    return samples.length >= REST_KEYS ? samples : undefined;
  });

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
  }, `bulk-${String(TASKS).padStart(5, "0")}`);
  // Keys through the whole apply, and a few after it.
  let after = 0;
  await typeUntil(async () => {
    const apply = await inPage(typist.driver, () => window.syncApply);
    return apply?.listEnd !== undefined && ++after > 10;
  });
  await waitForFrame(typist.driver);
  const apply = await inPage(typist.driver, () => window.syncApply);
  const samples = await inPage(typist.driver, () => window.samples ?? []);
  const during = samples.filter((sample) => sample.start >= (apply?.start ?? 0) && sample.start <= (apply?.listEnd ?? 0));

  console.log(`sync apply, real window, ${String(TASKS)} tasks; a key every ${String(KEY_INTERVAL_MS)} ms through xdotool`);
  console.table([row("keystroke at rest", keyToFrame(atRest)), row("keystroke while the pass applies 10,000 edits", keyToFrame(during))]);
  console.table([
    {
      figure: "apply of 10,000 title edits",
      "pass ms": ((apply?.passEnd ?? Number.NaN) - (apply?.start ?? 0)).toFixed(0),
      "until the list shows them ms": ((apply?.listEnd ?? Number.NaN) - (apply?.start ?? 0)).toFixed(0),
    },
  ]);
}, 600_000);
