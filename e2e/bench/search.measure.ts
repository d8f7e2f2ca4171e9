// How quickly search answers in the real window at 10,000 tasks: from the key event in the search
// field to the next painted frame with the new results. Typing a word that every title holds
// (each keystroke lists the first 50 of 10,000 matches and counts the rest) and one that narrows
// down to a few, each followed by as many Backspaces; beside them the floor, a bare editable
// line in the same window.
import { afterAll, beforeAll, it } from "vitest";

import { launchApp, quitLaunchedApps, type RunningApp } from "../harness/app";
import { webDriverKeys } from "../harness/keys";
import { seedOutline } from "../harness/outline";
import { inPage, waitForFrame } from "../harness/page";
import { waitForListOnScreen } from "../harness/taskList";
import { bareLineFigure, type Figure, figure, generatedOutline, installRecorder, samplesOf } from "./keyFrames";

// Fewer rounds for a quick look: NUBO_BENCH_KEY_SAMPLES=10.
const ROUNDS = Math.max(1, Math.round(Number(process.env.NUBO_BENCH_KEY_SAMPLES ?? 60) / 8));
const TASKS = 10_000;

let app: RunningApp;
beforeAll(async () => {
  app = await launchApp();
  await waitForListOnScreen(app);
});
afterAll(quitLaunchedApps);

// Each round types the word and takes it back again with as many Backspaces.
async function typingFigure(word: string): Promise<{ all: Figure; first: number }> {
  const presses = Array.from({ length: ROUNDS }, () => [...Array.from(word), ...Array.from(word, () => "Backspace")]).flat();
  await installRecorder(app.driver);
  const keys = webDriverKeys(app.driver);
  for (const press of presses) await keys([press]);
  const times = (await samplesOf(app.driver, presses.length)).map((s) => s.painted - s.start);
  return { all: figure(times), first: times[0] ?? NaN };
}

it("prints search's keystroke-to-paint figures at 10,000 tasks", async () => {
  await seedOutline(app, generatedOutline(TASKS).join("\n"));
  await webDriverKeys(app.driver)(["Ctrl+F"]);
  await waitForFrame(app.driver);
  const opened = await inPage(app.driver, () => document.activeElement?.getAttribute("role") === "combobox");
  if (!opened) throw new Error("the search field did not take the focus");

  const everyTitle = await typingFigure("作業メモ");
  const narrowing = await typingFigure("9876");
  const floor = await bareLineFigure(app, Array(ROUNDS * 8).fill("x") as string[], () => true);

  const row = (name: string, value: Figure) => ({
    figure: name,
    "median ms": value.median.toFixed(1),
    "p95 ms": value.p95.toFixed(1),
    "median × floor": (value.median / floor.median).toFixed(2),
    "p95 × floor": (value.p95 / floor.p95).toFixed(2),
  });
  console.log(`search, real window, ${TASKS} tasks; ${ROUNDS * 8} presses per figure (typing and Backspace)`);
  console.table([
    row("search keystroke, word in every title (50 shown of 10,000)", everyTitle.all),
    row("search keystroke, narrowing word (a few results)", narrowing.all),
    row("bare editable line (floor)", floor),
  ]);
  console.log(`the first keystroke after opening the field (its titles were folded as it opened): ${everyTitle.first.toFixed(1)} ms`);
}, 1_800_000);
