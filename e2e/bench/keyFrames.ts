// What the key-to-paint figures of the task list and its panels share: the generated outlines,
// the recorder of each press's frames in the page, the figures, and the floor of a bare
// editable line in the same window.
import type { WebDriver } from "selenium-webdriver";

import type { RunningApp } from "../harness/app";
import { webDriverKeys } from "../harness/keys";
import { inPage, waitForFrame } from "../harness/page";
import { waitFor } from "../harness/processes";

/** Ten top-level tasks, every task with up to ten children, in outline order: four levels at 10,000. */
export function generatedOutline(size: number, firstId = 0): string[] {
  const children = new Map<number, number[]>();
  for (let k = 10; k < size; k++) {
    const parent = Math.floor(k / 10) - 1;
    children.set(parent, [...(children.get(parent) ?? []), k]);
  }
  const lines: string[] = [];
  const emit = (k: number, depth: number) => {
    lines.push(`${"  ".repeat(depth)}"タスク ${k + firstId} の作業メモ"`);
    for (const child of children.get(k) ?? []) emit(child, depth + 1);
  };
  for (let k = 0; k < Math.min(10, size); k++) emit(k, 0);
  return lines;
}

export interface Sample {
  start: number;
  handled: number;
  frame: number;
  painted: number;
}

declare global {
  interface Window {
    samples?: Sample[];
  }
}

// Records, per key press or click, the event's time, the end of its handling (after React), the
// start of the next frame and the moment after that frame was laid out and painted.
export const installRecorder = (driver: WebDriver) =>
  inPage(driver, () => {
    const samples: Sample[] = (window.samples = []);
    let pending: Sample | null = null;
    const begin = (event: Event) => {
      if (["Shift", "Control", "Alt"].includes((event as KeyboardEvent).key)) return;
      const sample = { start: event.timeStamp, handled: performance.now(), frame: 0, painted: 0 };
      pending = sample;
      requestAnimationFrame(() => {
        sample.frame = performance.now();
        const channel = new MessageChannel();
        channel.port1.onmessage = () => {
          sample.painted = performance.now();
          samples.push(sample);
        };
        channel.port2.postMessage(0);
      });
    };
    const handled = () => {
      if (pending) pending.handled = performance.now();
    };
    for (const type of ["keydown", "click"]) addEventListener(type, begin, true);
    for (const type of ["keydown", "input", "click"]) addEventListener(type, handled, false);
  });

export const percentile = (values: number[], p: number) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)] ?? NaN;
};

export interface Figure {
  median: number;
  p95: number;
}

export const figure = (values: number[]): Figure => ({ median: percentile(values, 50), p95: percentile(values, 95) });

export async function samplesOf(driver: WebDriver, count: number): Promise<Sample[]> {
  return waitFor("the frames", async () => {
    const samples = await inPage(driver, () => window.samples ?? []);
    return samples.length >= count ? samples : undefined;
  });
}

// One editable line and nothing else; Tab and Shift+Tab type and remove a tab, so that each is an
// edit as in the list.
export async function bareLineFigure(app: RunningApp, presses: readonly string[], measured: (k: number) => boolean): Promise<Figure> {
  await inPage(app.driver, () => {
    document.body.innerHTML = '<div id="bare" contenteditable style="font: 16px sans-serif; padding: 8px 16px">計測の行</div>';
    const line = document.getElementById("bare") as HTMLElement;
    line.addEventListener("keydown", (event) => {
      if (event.key !== "Tab" && event.code !== "Tab") return;
      event.preventDefault();
      // The editing command is what typing does to an editable line: one input event, one edit.
      // eslint-disable-next-line @typescript-eslint/no-deprecated
      document.execCommand(event.shiftKey ? "delete" : "insertText", false, "\t");
    });
    line.focus();
    getSelection()?.selectAllChildren(line);
    getSelection()?.collapseToEnd();
  });
  await waitForFrame(app.driver);
  await installRecorder(app.driver);
  const keys = webDriverKeys(app.driver);
  for (const press of presses) await keys([press]);
  const samples = await samplesOf(app.driver, presses.length);
  return figure(samples.filter((_, k) => measured(k)).map((s) => s.painted - s.start));
}
