// How quickly the task list answers in the real window, at 100 and 10,000 tasks: from the key
// event to the next painted frame for a typed character, Enter (split) and Tab (indent); the
// collapse and expansion of a branch with 5,000 descendants; and a start up to the first painted
// list. Then, for a typed character at 10,000 tasks, where the time goes.
import { afterAll, beforeAll, it } from "vitest";

import { parseOutline } from "../../tasks/testing/outline";
import { launchApp, quitLaunchedApps, type RunningApp } from "../harness/app";
import { webDriverKeys } from "../harness/keys";
import { putCaret, readScreen, seedOutline } from "../harness/outline";
import { inPage, waitForFrame } from "../harness/page";
import { waitFor } from "../harness/processes";
import { waitForListOnScreen } from "../harness/taskList";
import { scrollToTask } from "../harness/taskListScroll";
import { bareLineFigure, type Figure, figure, generatedOutline, installRecorder, percentile, samplesOf } from "./keyFrames";

const SIZES = [100, 10_000];
// Fewer samples for a quick look: NUBO_BENCH_KEY_SAMPLES=10.
const KEY_SAMPLES = Number(process.env.NUBO_BENCH_KEY_SAMPLES ?? 60);
const CLICK_SAMPLES = 10;
const STARTS = 5;

/** A top-level branch with 5,000 descendants (50 children of 99 each) ahead of other tasks, 10,000 in all. */
function outlineWithBigBranch(): string {
  const branch = ['"大きな枝"'];
  for (let c = 0; c < 50; c++) {
    branch.push(`  "子 ${c}"`);
    for (let g = 0; g < 99; g++) branch.push(`    "孫 ${c}.${g}"`);
  }
  return [...branch, ...generatedOutline(4_999, 1)].join("\n");
}

// A row near the middle that is the last of its siblings and follows a sibling without
// children: Tab and then Shift+Tab give the same list back.
function middleRow(lines: string[]): string {
  const rows = parseOutline(lines.join("\n"));
  const depthOf = (i: number) => rows[i]?.depth ?? -1;
  for (let i = Math.floor(rows.length / 2); i < rows.length; i++) {
    const depth = depthOf(i);
    if (depthOf(i - 1) === depth && depthOf(i + 1) < depth) return rows[i]?.title ?? "";
  }
  throw new Error("no row to measure on");
}

// Seeds the outline and puts the caret in the middle of the list, at the end of a title.
async function seeded(app: RunningApp, lines: string[]): Promise<string> {
  await seedOutline(app, lines.join("\n"));
  const middle = middleRow(lines);
  const id = await scrollToTask(app.driver, middle);
  await putCaret(app.driver, id, middle.length);
  await waitForFrame(app.driver);
  return id;
}

async function keyFigure(app: RunningApp, lines: string[], presses: readonly string[], measured: (k: number) => boolean) {
  await seeded(app, lines);
  await installRecorder(app.driver);
  const keys = webDriverKeys(app.driver);
  for (const press of presses) await keys([press]);
  const samples = await samplesOf(app.driver, presses.length);
  return figure(samples.filter((_, k) => measured(k)).map((s) => s.painted - s.start));
}

const rows: Record<string, string | number>[] = [];
const report = (name: string, size: number | string, value: Figure) => {
  const row = { figure: name, tasks: size, "median ms": value.median.toFixed(1), "p95 ms": value.p95.toFixed(1) };
  // Each figure as soon as it is known: a full run takes minutes.
  console.log(Object.values(row).join("  "));
  rows.push(row);
};

let app: RunningApp;
beforeAll(async () => {
  app = await launchApp();
  await waitForListOnScreen(app);
});
afterAll(async () => {
  await quitLaunchedApps();
});

it("prints the task list's key-to-paint, collapse and start-up figures", async () => {
  const byName: Record<string, Record<number, Figure>> = {};
  const keep = (name: string, size: number, value: Figure) => {
    (byName[name] ??= {})[size] = value;
    report(name, size, value);
  };
  for (const size of SIZES) {
    const lines = generatedOutline(size);
    keep("keystroke", size, await keyFigure(app, lines, Array(KEY_SAMPLES).fill("x") as string[], () => true));
    // Enter at the end of a title adds a row each time; the list grows by the samples.
    keep("Enter (split)", size, await keyFigure(app, lines, Array(KEY_SAMPLES).fill("Enter") as string[], () => true));
    // Tab, then Shift+Tab back, so every Tab meets the same list; only the Tabs are counted.
    const tabs = Array.from({ length: KEY_SAMPLES * 2 }, (_, k) => (k % 2 === 0 ? "Tab" : "Shift+Tab"));
    keep("Tab (indent)", size, await keyFigure(app, lines, tabs, (k) => k % 2 === 0));
  }
  for (const name of Object.keys(byName)) {
    const small = byName[name]?.[100];
    const large = byName[name]?.[10_000];
    if (small && large) rows.push({ figure: `${name}: 10,000 / 100`, tasks: "", "median ms": (large.median / small.median).toFixed(2), "p95 ms": (large.p95 / small.p95).toFixed(2) });
  }

  // A branch with 5,000 descendants, collapsed and expanded by its chevron.
  await seedOutline(app, outlineWithBigBranch());
  await installRecorder(app.driver);
  const branch = await inPage(app.driver, () => document.querySelector("[data-task-row]") as Element);
  for (let k = 0; k < CLICK_SAMPLES * 2; k++) {
    await app.driver.actions({ async: true }).move({ x: 0, y: 0 }).move({ origin: branch }).perform();
    const chevron = await inPage(app.driver, () => document.querySelector("[data-task-row] button[aria-expanded]") as Element);
    await chevron.click();
    await waitFor("the frame", async () => ((await inPage(app.driver, () => window.samples?.length ?? 0)) > k ? true : undefined));
  }
  const clicks = await samplesOf(app.driver, CLICK_SAMPLES * 2);
  report("collapse, 5,000 descendants", 10_000, figure(clicks.filter((_, k) => k % 2 === 0).map((s) => s.painted - s.start)));
  report("expand, 5,000 descendants", 10_000, figure(clicks.filter((_, k) => k % 2 === 1).map((s) => s.painted - s.start)));

  for (const size of SIZES) {
    const starts = await startUps(app, size);
    report(`start-up (navigation) to first painted list, ${starts.length} starts`, size, figure(starts));
  }

  console.log(`task list, real window; ${KEY_SAMPLES} key presses, ${CLICK_SAMPLES} clicks, ${STARTS} starts per figure`);
  console.table(rows);
  console.log("where a keystroke's time goes at 10,000 tasks (medians, ms):");
  console.table(await keystrokeBreakdown(app, generatedOutline(10_000)));
  console.log("where an Enter's time goes at 10,000 tasks (medians, ms):");
  console.table(await enterBreakdown(app, generatedOutline(10_000)));

  // The floor: the same keys in the same host and window, on a bare page of one editable line.
  // It takes the list away, so it comes last.
  const floor: Record<string, Figure> = {};
  for (const [name, presses, measured] of [
    ["keystroke", Array(KEY_SAMPLES).fill("x") as string[], () => true],
    ["Enter (split)", Array(KEY_SAMPLES).fill("Enter") as string[], () => true],
    ["Tab (indent)", Array.from({ length: KEY_SAMPLES * 2 }, (_, k) => (k % 2 === 0 ? "Tab" : "Shift+Tab")), (k: number) => k % 2 === 0],
  ] as const) {
    floor[name] = await bareLineFigure(app, presses, measured);
  }
  const ratios = Object.entries(floor).flatMap(([name, bare]) =>
    SIZES.map((size) => {
      const nubo = byName[name]?.[size];
      return {
        figure: name,
        tasks: size,
        "bare line median / p95 ms": `${bare.median.toFixed(1)} / ${bare.p95.toFixed(1)}`,
        "median × floor": nubo ? (nubo.median / bare.median).toFixed(2) : "",
        "p95 × floor": nubo ? (nubo.p95 / bare.p95).toFixed(2) : "",
      };
    }),
  );
  console.log("key to painted frame as a ratio to a bare editable line in the same window (goal ≤ 1.2):");
  console.table(ratios);
}, 1_800_000);

// The page restarted on the seeded list: from the navigation to the frame after the rows appeared.
async function startUps(app: RunningApp, size: number): Promise<number[]> {
  await seedOutline(app, generatedOutline(size).join("\n"));
  const times: number[] = [];
  for (let attempt = 0; times.length < STARTS && attempt < STARTS * 3; attempt++) {
    await inPage(app.driver, () => { location.reload(); });
    // The first script to reach the new page watches for the rows; if they came first, try again.
    const time = await waitFor("the new page", async () => {
      try {
        return await inPage(
          app.driver,
          () =>
            new Promise<number | null | undefined>((done) => {
              const root = document.getElementById("root");
              if (performance.now() > 60000 || !root) { done(undefined); return; }
              if (document.querySelector("[data-task-row]")) { done(null); return; }
              new MutationObserver((_, observer) => {
                if (!document.querySelector("[data-task-row]")) return;
                observer.disconnect();
                requestAnimationFrame(() => {
                  const channel = new MessageChannel();
                  channel.port1.onmessage = () => { done(performance.now()); };
                  channel.port2.postMessage(0);
                });
              }).observe(root, { childList: true, subtree: true });
            }),
        );
      } catch {
        return undefined;
      }
    });
    if (time !== null) times.push(time);
    await waitFor("the list", async () => ((await readScreen(app.driver)) !== "" ? true : undefined));
  }
  return times;
}

// A character typed into a title, split into its steps by driving the same work from the page:
// the store's dispatch, React's render and commit, style and layout, the wait for the frame, and
// the rest of the frame (painting).
async function keystrokeBreakdown(app: RunningApp, lines: string[]): Promise<Record<string, string>[]> {
  const id = await seeded(app, lines);
  // Every step waits for its frame: at 10,000 tasks the whole run takes longer than a script may by default.
  await app.driver.manage().setTimeouts({ script: 600_000 });
  const steps = await inPage(
    app.driver,
    (_, id: string, count: number) =>
      new Promise<number[][]>((done) => {
        interface Fiber {
          memoizedProps?: { store?: { dispatch(action: unknown): unknown } };
          return: Fiber | null;
        }
        const title = document.getElementById("task-" + id) as HTMLElement;
        // The list's store, as the panel got it (React keeps each element's fiber on the element).
        const fiberKey = Object.keys(title).find((key) => key.startsWith("__reactFiber$")) ?? "";
        let fiber = (title as unknown as Record<string, Fiber | null>)[fiberKey] ?? null;
        while (fiber && !fiber.memoizedProps?.store) fiber = fiber.return;
        const store = fiber?.memoizedProps?.store;
        if (!store) throw new Error("no store above the title");
        const times: number[][] = [];
        const step = (k: number) => {
          if (k === count) {
            done(times);
            return;
          }
          const t0 = performance.now();
          title.textContent += "x";
          store.dispatch({ type: "updateTitle", payload: { taskId: id, newTitle: title.textContent } });
          const t1 = performance.now();
          queueMicrotask(() => {
            const t2 = performance.now();
            document.body.getBoundingClientRect(); // forces style and layout
            const t3 = performance.now();
            requestAnimationFrame(() => {
              const t4 = performance.now();
              const channel = new MessageChannel();
              channel.port1.onmessage = () => {
                times.push([t1 - t0, t2 - t1, t3 - t2, t4 - t3, performance.now() - t4]);
                setTimeout(() => { step(k + 1); }, 20);
              };
              channel.port2.postMessage(0);
            });
          });
        };
        step(0);
      }),
    id,
    KEY_SAMPLES,
  );
  const names = ["dispatch (store, sync queued)", "React render and commit", "style and layout", "wait for the frame", "frame: rendering and paint"];
  return names.map((name, k) => ({ step: name, "median ms": percentile(steps.map((s) => s[k] ?? NaN), 50).toFixed(2), "p95 ms": percentile(steps.map((s) => s[k] ?? NaN), 95).toFixed(2) }));
}

interface EnterSteps {
  start: number;
  dispatched: number;
  stored: number;
  handled: number;
  frame: number;
  painted: number;
}

// Enter at the end of a title, as the window gets it, split into its steps by the moments the
// page sees: the key's way to the store's dispatch, the dispatch, what follows it until the key's
// handling ends (React's redraw, the layout its measuring forces, the caret's move and its
// redraw), the wait for the frame, and the frame (its layout and paint).
async function enterBreakdown(app: RunningApp, lines: string[]): Promise<Record<string, string>[]> {
  await seeded(app, lines);
  await inPage(app.driver, ({ stores }) => {
    const steps: EnterSteps[] = [];
    (window as unknown as { enterSteps: EnterSteps[] }).enterSteps = steps;
    let current: EnterSteps | undefined;
    addEventListener("keydown", (event) => {
      if (event.key !== "Enter") return;
      const step = { start: event.timeStamp, dispatched: NaN, stored: NaN, handled: NaN, frame: NaN, painted: NaN };
      current = step;
      requestAnimationFrame(() => {
        step.frame = performance.now();
        const channel = new MessageChannel();
        channel.port1.onmessage = () => {
          step.painted = performance.now();
          steps.push(step);
        };
        channel.port2.postMessage(0);
      });
    }, true);
    // Last on the way back up, after React's own listener and the redraws it ran.
    addEventListener("keydown", () => {
      if (current) current.handled = performance.now();
    });
    const store = stores.taskStore;
    const dispatch = store.dispatch;
    store.dispatch = (...args) => {
      if (current) current.dispatched = performance.now();
      const result = dispatch(...args);
      if (current) current.stored = performance.now();
      return result;
    };
  });
  const keys = webDriverKeys(app.driver);
  for (let k = 0; k < KEY_SAMPLES; k++) await keys(["Enter"]);
  const steps = await waitFor("the frames", async () => {
    const steps = await inPage(app.driver, () => (window as unknown as { enterSteps: EnterSteps[] }).enterSteps);
    return steps.length >= KEY_SAMPLES ? steps : undefined;
  });
  const parts: [string, (s: EnterSteps) => number][] = [
    ["key to the store's dispatch", (s) => s.dispatched - s.start],
    ["dispatch (store)", (s) => s.stored - s.dispatched],
    ["redraw, measuring layout and caret", (s) => s.handled - s.stored],
    ["wait for the frame", (s) => s.frame - s.handled],
    ["frame: layout and paint", (s) => s.painted - s.frame],
    ["key to painted frame", (s) => s.painted - s.start],
  ];
  return parts.map(([name, part]) => ({ step: name, "median ms": percentile(steps.map(part), 50).toFixed(1), "p95 ms": percentile(steps.map(part), 95).toFixed(1) }));
}

// Undo and redo at 10,000 tasks, each key to the painted frame, beside the action they revert:
// a typed character, Enter in the middle of a title (a split), and Shift+Delete on a parent
// with 5,000 descendants (its children go to the row above). The presses alternate, so every
// undo and every redo meets the same list.
it("prints the undo and redo figures at 10,000 tasks", async () => {
  const pairs = (first: string, second: string) => Array.from({ length: KEY_SAMPLES * 2 }, (_, k) => (k % 2 === 0 ? first : second));
  const measure = async (name: string, lines: string[], row: string, offset: number, action: string) => {
    await seedOutline(app, lines.join("\n"));
    const id = await scrollToTask(app.driver, row);
    await putCaret(app.driver, id, offset);
    await waitForFrame(app.driver);
    await installRecorder(app.driver);
    const keys = webDriverKeys(app.driver);
    const presses = [...pairs(action, "Ctrl+Z"), ...pairs("Ctrl+Z", "Ctrl+Shift+Z").slice(1), "Ctrl+Z"];
    // A typed character waits out the pause that would join it to the one before.
    for (const press of presses) {
      await keys([press]);
      if (press === "x") await app.driver.sleep(1_050);
    }
    const samples = (await samplesOf(app.driver, presses.length)).map((s) => s.painted - s.start);
    const actions = samples.slice(0, KEY_SAMPLES * 2);
    const walks = samples.slice(KEY_SAMPLES * 2 - 1);
    const before = rows.length;
    report(name, 10_000, figure(actions.filter((_, k) => k % 2 === 0)));
    report(`${name}: undo`, 10_000, figure([...actions.filter((_, k) => k % 2 === 1), ...walks.filter((_, k) => k % 2 === 0)]));
    report(`${name}: redo`, 10_000, figure(walks.filter((_, k) => k % 2 === 1)));
    measured.push(...rows.slice(before));
  };
  const measured: typeof rows = [];
  const lines = generatedOutline(10_000);
  const middle = middleRow(lines);
  await measure("title edit (keystroke)", lines, middle, middle.length, "x");
  await measure("split (Enter in the middle)", lines, middle, 3, "Enter");
  const branchLines = ['"前の行"', ...outlineWithBigBranch().split("\n").slice(0, 5_001), ...generatedOutline(4_998, 1)];
  await measure("Shift+Delete of a parent of 5,000", branchLines, "大きな枝", 0, "Shift+Delete");
  console.log(`undo and redo, real window; ${KEY_SAMPLES} presses per figure`);
  console.table(measured);
}, 1_800_000);
