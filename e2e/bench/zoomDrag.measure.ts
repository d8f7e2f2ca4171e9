// How quickly zooming and dragging answer in the real window at 10,000 tasks: from the
// Alt+ArrowRight / Alt+ArrowLeft key event to the next painted frame (zoom into a top-level
// branch of 1,000 tasks and back out), and from a pointer move of a drag (real X input) to the
// next painted frame with the drop indicator in its new place.
import type { WebDriver } from "selenium-webdriver";
import { afterAll, beforeAll, it } from "vitest";

import { launchApp, quitLaunchedApps, type RunningApp } from "../harness/app";
import { webDriverKeys } from "../harness/keys";
import { putCaret, seedOutline } from "../harness/outline";
import { inPage, waitForFrame } from "../harness/page";
import { waitFor } from "../harness/processes";
import { bulletOf, dropPoint, startDrag } from "../harness/rowPointer";
import { waitForListOnScreen } from "../harness/taskList";
import { percentile } from "./keyFrames";

const SAMPLES = Number(process.env.NUBO_BENCH_KEY_SAMPLES ?? 40);

/** Ten top-level tasks of 1,000 each (themselves, ten children, a hundred grandchildren each...), 10,000 in all. */
function tenBranches(): string {
  const lines: string[] = [];
  const emit = (name: string, depth: number, left: number) => {
    lines.push(`${"  ".repeat(depth)}"${name}"`);
    if (left === 0) return;
    for (let k = 0; k < 9; k++) emit(`${name}.${String(k)}`, depth + 1, left - 1);
  };
  // 1 + 9 + 81 + 729 = 820 per branch at three levels below; topped up to 1,000 with leaves.
  for (let b = 0; b < 10; b++) {
    emit(`枝 ${String(b)}`, 0, 3);
    for (let k = 0; k < 180; k++) lines.push(`  "葉 ${String(b)}.${String(k)}"`);
  }
  return lines.join("\n");
}

declare global {
  interface Window {
    paintSamples?: number[];
  }
}

// Per event of the given types: the time from the event to the moment after the next frame was
// laid out and painted.
const recordPaints = (driver: WebDriver, types: string[]) =>
  inPage(driver, (_, types: string[]) => {
    const samples: number[] = (window.paintSamples = []);
    const begin = (event: Event) => {
      if (["Shift", "Control", "Alt"].includes((event as KeyboardEvent).key)) return;
      const start = event.timeStamp;
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => samples.push(performance.now() - start);
        channel.port2.postMessage(0);
      });
    };
    for (const type of types) addEventListener(type, begin, true);
  }, types);

const samplesOf = (driver: WebDriver, count: number) =>
  waitFor("the frames", async () => {
    const samples = await inPage(driver, () => window.paintSamples ?? []);
    return samples.length >= count ? samples : undefined;
  });

const rows: Record<string, string>[] = [];
const report = (name: string, values: number[]) => {
  const row = { figure: name, tasks: "10,000", samples: String(values.length), "median ms": percentile(values, 50).toFixed(1), "p95 ms": percentile(values, 95).toFixed(1) };
  console.log(Object.values(row).join("  "));
  rows.push(row);
};

let app: RunningApp;
beforeAll(async () => {
  app = await launchApp();
  await waitForListOnScreen(app);
});
afterAll(quitLaunchedApps);

it("prints the zoom and drag figures", async () => {
  const ids = await seedOutline(app, tenBranches());

  // Zoom into the first branch and out again, by the keys, from its title.
  await putCaret(app.driver, ids.get("枝 0") ?? "", 0);
  await waitForFrame(app.driver);
  await recordPaints(app.driver, ["keydown"]);
  const keys = webDriverKeys(app.driver);
  for (let k = 0; k < SAMPLES; k++) await keys(["Alt+ArrowRight", "Alt+ArrowLeft"]);
  const zooms = await samplesOf(app.driver, SAMPLES * 2);
  report("zoom in (Alt+ArrowRight), branch of 1,000", zooms.filter((_, k) => k % 2 === 0));
  report("zoom out (Alt+ArrowLeft)", zooms.filter((_, k) => k % 2 === 1));

  // A drag of a row over the list: each move takes the indicator to another gap and depth.
  const drag = await startDrag(app.driver, await bulletOf(app.driver, "枝 0.0.0.5"));
  const targets = [
    await dropPoint(app.driver, "枝 0.0", "lower", 2),
    await dropPoint(app.driver, "枝 0.0.0.1", "upper", 3),
  ];
  await recordPaints(app.driver, ["mousemove"]);
  for (let k = 0; k < SAMPLES; k++) await drag.moveTo(targets[k % 2] ?? { x: 0, y: 0 });
  const moves = await samplesOf(app.driver, SAMPLES);
  await drag.cancel();
  report("drag: pointer move to painted indicator", moves);

  const tasks = await inPage(app.driver, ({ stores }) => stores.taskStore.getState().taskList.length);
  console.log(`zoom and drag, real window, ${String(tasks)} tasks`);
  console.table(rows);
}, 1_200_000);
