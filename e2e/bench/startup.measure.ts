import { createReadStream, existsSync, readFileSync } from "node:fs";
import http from "node:http";
import path from "node:path";

import { afterAll, beforeAll, it } from "vitest";

import { type RunningApp, launchApp } from "../harness/app";
import { buildDir } from "../harness/environment";
import { removeFolders } from "../harness/folders";
import { inPage, waitForFrame } from "../harness/page";
import { waitFor } from "../harness/processes";
import { select } from "../harness/hostCalls";
import { alonePssKiB, median, processStartMs, processTree, pssKiB } from "../harness/processStats";

const runs = 5;
const idleMs = 3000;
const miniBrowser = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";
const types: Record<string, string> = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".svg": "image/svg+xml", ".mp3": "audio/mpeg" };

// MiniBrowser shows the very page nubo embeds, served over loopback from the UI build and
// resources/, so both engines draw the same bytes. Its page meets a stand-in host: its storage
// answers as the fresh database of a first start does (the sample tasks, as nubo itself reads them
// out, and no other rows), every other request fails and no event ever comes. So it draws the main
// view with the same tasks as nubo, in a view of nubo's size; both are checked, not assumed.
function standInHost(taskRows: unknown[]): string {
  return `<script>(() => {
  const taskRows = ${JSON.stringify(taskRows)};
  const storage = { load: (args) => args.db, select: (args) => (args.query === "SELECT * FROM tasks" ? taskRows : []) };
  window.__nuboHost = {
    invoke: (service, operation, args) =>
      service === "storage" && storage[operation] ? Promise.resolve(storage[operation](args)) : Promise.reject(new Error("no host")),
    listen: () => () => undefined,
  };
})();</script>`;
}

// What a first start of nubo draws: the view's size, the main view's text and the task rows behind
// it; and the painting choice its host gave the web process, which MiniBrowser can be given too.
interface FirstStart {
  viewport: [number, number];
  mainText: string;
  taskRows: unknown[];
  painting: Record<string, string>;
}

const paintingSetting = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

function webProcessPainting(appPid: number): Record<string, string> {
  for (const pid of processTree(appPid)) {
    if (readFileSync(`/proc/${String(pid)}/comm`, "utf8").trim() !== "WebKitWebProces") continue;
    const setting = readFileSync(`/proc/${String(pid)}/environ`, "utf8").split("\0").find((entry) => entry.startsWith(`${paintingSetting}=`));
    return setting ? { [paintingSetting]: setting.slice(paintingSetting.length + 1) } : {};
  }
  throw new Error("nubo has no web process");
}

let server: http.Server;
let pageUrl = "";
let firstStart: FirstStart;
beforeAll(async () => {
  firstStart = await readFirstStart();
  const roots = [path.join(buildDir(), "ui-dist"), path.resolve(import.meta.dirname, "../../resources")];
  const index = readFileSync(path.join(roots[0] ?? "", "index.html"), "utf8").replace("<head>", `<head>${standInHost(firstStart.taskRows)}`);
  server = http.createServer((request, response) => {
    const name = request.url === "/" ? "/index.html" : (request.url ?? "/");
    const file = roots.map((root) => path.join(root, name)).find((candidate) => existsSync(candidate));
    if (!file) return void response.writeHead(404).end();
    response.writeHead(200, { "content-type": types[path.extname(file)] ?? "application/octet-stream" });
    if (name === "/index.html") response.end(index);
    else createReadStream(file).pipe(response);
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const address = server.address();
  pageUrl = `http://127.0.0.1:${typeof address === "object" && address ? address.port : 0}/`;
});
afterAll(() => {
  server.close();
});

async function drawn(app: RunningApp): Promise<Pick<FirstStart, "viewport" | "mainText">> {
  return inPage(app.driver, () => ({
    viewport: [window.innerWidth, window.innerHeight] as [number, number],
    mainText: document.querySelector("#root > main")?.textContent ?? "",
  }));
}

async function readFirstStart(): Promise<FirstStart> {
  const app = await launchApp();
  try {
    // The page loads the database after the main view's first frame; once the rows can be read,
    // the view has drawn them.
    const taskRows = await waitFor("the loaded database", () => select(app.driver, "SELECT * FROM tasks").catch(() => undefined));
    await waitForFrame(app.driver);
    return { ...(await drawn(app)), taskRows, painting: webProcessPainting(app.pid) };
  } finally {
    await app.quit();
    removeFolders(app.folders);
  }
}

// MiniBrowser's window holds a toolbar besides the view: the window grows by what the toolbar
// and frame take, so that the view is as large as nubo's. Answers how long the resize took.
async function sizeViewLikeNubo(app: RunningApp): Promise<number> {
  const [width, height] = (await drawn(app)).viewport;
  const rect = await app.driver.manage().window().getRect();
  const [wantedWidth, wantedHeight] = firstStart.viewport;
  const resizeStart = Date.now();
  await app.driver.manage().window().setRect({ width: rect.width + wantedWidth - width, height: rect.height + wantedHeight - height });
  return Date.now() - resizeStart;
}

interface Sample {
  startToFirstPaintMs: number;
  navigationToFirstPaintMs: number;
  idlePssMiB: number;
  // NaN without root, which alonePssKiB needs.
  idleAlonePssMiB: number;
}

// The page's body holds nothing but the empty root until React has drawn the main view into it,
// and React draws the whole view in one commit, so the first paint with content is the first
// frame of the main view. That the main view is what was drawn is checked, not assumed.
async function firstPaint(app: RunningApp): Promise<{ epochMs: number; sinceNavigationMs: number }> {
  return waitFor("the first frame of the main view", async () => {
    const paint = await inPage(app.driver, () => {
      const entry = performance.getEntriesByName("first-contentful-paint")[0];
      if (!entry) return null;
      if (!document.querySelector("#root > main")) throw new Error("content was painted before the main view");
      return { epochMs: performance.timeOrigin + entry.startTime, sinceNavigationMs: entry.startTime };
    });
    return paint ?? undefined;
  });
}

// MiniBrowser painting through GL, as WebKit does unless told otherwise, and MiniBrowser painting
// as nubo's host has its web process paint (on the CPU where GL is software): the first ratio
// counts the host's choice of painting in nubo's favour, the second leaves it out.
const programs = ["nubo", "MiniBrowser", "MiniBrowser painting as nubo"] as const;
type Program = (typeof programs)[number];

async function sample(program: Program): Promise<Sample> {
  const app = await launchApp(
    program === "nubo" ? {} : { program: miniBrowser, env: program === "MiniBrowser" ? { [paintingSetting]: "0" } : firstStart.painting },
  );
  try {
    // The resize is no part of a start: its time is taken off MiniBrowser's.
    let resizeMs = 0;
    if (program !== "nubo") {
      resizeMs = await sizeViewLikeNubo(app);
      await app.driver.get(pageUrl);
    }
    const paint = await firstPaint(app);
    await new Promise((resolve) => setTimeout(resolve, idleMs));
    const seen = await drawn(app);
    if (seen.viewport.join("x") !== firstStart.viewport.join("x")) throw new Error(`${program}'s view is ${seen.viewport.join("x")}, not nubo's ${firstStart.viewport.join("x")}`);
    if (seen.mainText !== firstStart.mainText) throw new Error(`${program} drew ${JSON.stringify(seen.mainText)}, not ${JSON.stringify(firstStart.mainText)}`);
    return {
      startToFirstPaintMs: paint.epochMs - processStartMs(app.pid) - resizeMs,
      navigationToFirstPaintMs: paint.sinceNavigationMs,
      idlePssMiB: pssKiB(app.pid) / 1024,
      idleAlonePssMiB: (alonePssKiB(app.pid) ?? Number.NaN) / 1024,
    };
  } finally {
    await app.quit();
    removeFolders(app.folders);
  }
}

it("prints cold start and idle memory of nubo beside MiniBrowser", async () => {
  const samples: Record<Program, Sample[]> = { nubo: [], MiniBrowser: [], "MiniBrowser painting as nubo": [] };
  for (let run = 0; run < runs; run++) {
    for (const program of programs) samples[program].push(await sample(program));
  }
  const figure = (program: Program, key: keyof Sample) => median(samples[program].map((s) => s[key]));
  const rows = (["startToFirstPaintMs", "navigationToFirstPaintMs", "idlePssMiB", "idleAlonePssMiB"] as const).map((key) => ({
    figure: key,
    nubo: figure("nubo", key).toFixed(1),
    MiniBrowser: figure("MiniBrowser", key).toFixed(1),
    "nubo / MiniBrowser": (figure("nubo", key) / figure("MiniBrowser", key)).toFixed(2),
    "MiniBrowser painting as nubo": figure("MiniBrowser painting as nubo", key).toFixed(1),
    "nubo / that": (figure("nubo", key) / figure("MiniBrowser painting as nubo", key)).toFixed(2),
  }));
  console.log(`nubo's web process paints with ${JSON.stringify(firstStart.painting)} (nothing: WebKit's default)`);
  console.log(`medians of ${runs} alternating runs (MiniBrowser's start includes the WebDriver navigation it needs to open the page, not the resize of its window)`);
  // Plain PSS splits a library's pages with every other program that maps it, and other
  // programs come and go on a busy machine (another WebKit program halves libwebkit's share):
  // the alone figure splits pages only among each program's own processes.
  console.log("idlePssMiB: PSS as the kernel reports it; idleAlonePssMiB: pages split only among the program's own processes (needs root, NaN without)");
  console.table(rows);
});
