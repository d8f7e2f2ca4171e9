import { readFileSync } from "node:fs";
import path from "node:path";

import { By } from "selenium-webdriver";
import { afterEach, it } from "vitest";

import { type RunningApp, launchApp, quitLaunchedApps } from "../harness/app";
import { newUserFolders } from "../harness/folders";
import { inPage } from "../harness/page";
import { waitFor } from "../harness/processes";
import { pssKiB, processTree } from "../harness/processStats";
import { type ReleaseServer, startReleaseServer } from "../harness/releaseServer";

const updateBytes = 50 << 20;
const idleMs = 3000;

afterEach(quitLaunchedApps);

// Highest resident size the kernel saw for each process of the tree, in KiB.
function peakRssKiB(pid: number): number {
  let total = 0;
  for (const member of processTree(pid)) {
    try {
      total += Number(/^VmHWM:\s+(\d+) kB/m.exec(readFileSync(`/proc/${member}/status`, "utf8"))?.[1] ?? 0);
    } catch {
      // ended meanwhile
    }
  }
  return total;
}

// Watches the page's one thread: a message loop records the longest gap between its turns
// (the longest task that ran in between), and animation frames count what was drawn.
interface PageWatch {
  longestTaskMs: number;
  frames: number;
  longestFrameMs: number;
  start: number;
  stopped: boolean;
  // Each progress event changes the card's text; the page counts those changes.
  updates: number;
}

declare global {
  interface Window {
    updateWatch?: PageWatch;
  }
}

const startWatch = (app: RunningApp) =>
  inPage(app.driver, () => {
    const watch: PageWatch = { longestTaskMs: 0, frames: 0, longestFrameMs: 0, start: performance.now(), stopped: false, updates: 0 };
    window.updateWatch = watch;
    const channel = new MessageChannel();
    let last = performance.now();
    channel.port1.onmessage = () => {
      const now = performance.now();
      watch.longestTaskMs = Math.max(watch.longestTaskMs, now - last);
      last = now;
      if (!watch.stopped) channel.port2.postMessage(0);
    };
    channel.port2.postMessage(0);
    let lastFrame = performance.now();
    const frame = (now: number) => {
      watch.frames++;
      watch.longestFrameMs = Math.max(watch.longestFrameMs, now - lastFrame);
      lastFrame = now;
      if (!watch.stopped) requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
    new MutationObserver((records) => {
      watch.updates += records.length;
    }).observe(document.body, { subtree: true, characterData: true, childList: true });
  });

interface Watch {
  longestTaskMs: number;
  frames: number;
  longestFrameMs: number;
  elapsedMs: number;
}

async function stopWatch(app: RunningApp): Promise<Watch> {
  return inPage(app.driver, () => {
    const watch = window.updateWatch as PageWatch;
    watch.stopped = true;
    return { longestTaskMs: watch.longestTaskMs, frames: watch.frames, longestFrameMs: watch.longestFrameMs, elapsedMs: performance.now() - watch.start };
  });
}

async function cardUpdates(app: RunningApp): Promise<number> {
  return inPage(app.driver, () => window.updateWatch?.updates ?? 0);
}

function frameRow(name: string, watch: Watch, extra: Record<string, string> = {}) {
  const expected = Math.round(watch.elapsedMs / (1000 / 60));
  return {
    phase: name,
    "elapsed ms": watch.elapsedMs.toFixed(0),
    "longest task ms": watch.longestTaskMs.toFixed(1),
    frames: String(watch.frames),
    "dropped (of 60 Hz)": String(Math.max(0, expected - watch.frames)),
    "longest frame ms": watch.longestFrameMs.toFixed(1),
    ...extra,
  };
}

it("prints memory and page responsiveness while a 50 MB update downloads", async () => {
  const folders = newUserFolders();
  const server: ReleaseServer = await startReleaseServer(path.join(folders.root, "release-server"), { padding: updateBytes });
  try {
    let open: () => void = () => undefined;
    server.manifestGate = new Promise<void>((resolve) => {
      open = resolve;
    });
    server.pace = { pieceBytes: 64 << 10, pauseMs: 0 };
    const app = await launchApp({ folders, env: server.appEnvironment });

    // Idle: the page is drawn and the check waits for the server.
    await new Promise((resolve) => setTimeout(resolve, idleMs));
    const idlePss = pssKiB(app.pid);
    await startWatch(app);
    await new Promise((resolve) => setTimeout(resolve, idleMs));
    const idleWatch = await stopWatch(app);

    await startWatch(app);
    const hwmBefore = peakRssKiB(app.pid);
    let peakPss = idlePss;
    open();
    const started = Date.now();
    const ready = waitFor(
      "the download to be ready",
      async () => ((await app.driver.findElements(By.xpath("//*[contains(text(), 'アプリを閉じても更新されます')]"))).length ? true : undefined),
      120_000,
    );
    const pause = () => new Promise<false>((resolve) => setTimeout(() => { resolve(false); }, 20));
    do peakPss = Math.max(peakPss, pssKiB(app.pid));
    while (!(await Promise.race([ready, pause()])));
    const downloadMs = Date.now() - started;
    const busyWatch = await stopWatch(app);
    const updates = await cardUpdates(app);

    const mib = (kib: number) => (kib / 1024).toFixed(1);
    console.log(`\nDownloading a ${mib(server.zipBytes / 1024)} MiB update over HTTPS on loopback (${String(downloadMs)} ms):`);
    console.table([
      { figure: "PSS of all processes, idle (MiB)", value: mib(idlePss) },
      { figure: "PSS of all processes, peak while downloading (MiB, sampled every ~20 ms)", value: mib(peakPss) },
      { figure: "peak minus idle (MiB)", value: mib(peakPss - idlePss) },
      { figure: "sum of each process's peak RSS before the download (MiB)", value: mib(hwmBefore) },
      { figure: "sum of each process's peak RSS after the download (MiB)", value: mib(peakRssKiB(app.pid)) },
    ]);
    console.log("Page's main thread (longest task = longest gap between turns of a message loop):");
    console.table([frameRow("idle", idleWatch), frameRow("downloading", busyWatch, { "card text changes": String(updates) })]);
  } finally {
    await server.close();
  }
});
