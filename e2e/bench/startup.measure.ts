import { createReadStream, existsSync, readFileSync } from "node:fs";
import http from "node:http";
import path from "node:path";

import { afterAll, beforeAll, it } from "vitest";

import { type RunningApp, launchApp } from "../harness/app";
import { buildDir } from "../harness/environment";
import { removeFolders } from "../harness/folders";
import { inPage } from "../harness/page";
import { waitFor } from "../harness/processes";
import { median, processStartMs, pssKiB } from "../harness/processStats";

const runs = 5;
const idleMs = 3000;
const miniBrowser = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";
const types: Record<string, string> = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".svg": "image/svg+xml", ".mp3": "audio/mpeg" };

// MiniBrowser shows the very page nubo embeds, served over loopback from the UI build and
// resources/, so both engines draw the same bytes. Its page meets a host that answers no request
// and sends no event (the page reads its services' events as it starts, and without any host at
// all it would stop there); so it draws the main view, as nubo does, without tasks.
const NO_HOST = `<script>window.__nuboHost = { invoke: () => Promise.reject(new Error("no host")), listen: () => () => undefined };</script>`;
let server: http.Server;
let pageUrl = "";
beforeAll(async () => {
  const roots = [path.join(buildDir(), "ui-dist"), path.resolve(import.meta.dirname, "../../resources")];
  server = http.createServer((request, response) => {
    const name = request.url === "/" ? "/index.html" : (request.url ?? "/");
    const file = roots.map((root) => path.join(root, name)).find((candidate) => existsSync(candidate));
    if (!file) return void response.writeHead(404).end();
    response.writeHead(200, { "content-type": types[path.extname(file)] ?? "application/octet-stream" });
    if (name === "/index.html") response.end(readFileSync(file, "utf8").replace("<head>", `<head>${NO_HOST}`));
    else createReadStream(file).pipe(response);
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const address = server.address();
  pageUrl = `http://127.0.0.1:${typeof address === "object" && address ? address.port : 0}/`;
});
afterAll(() => {
  server.close();
});

interface Sample {
  startToFirstPaintMs: number;
  navigationToFirstPaintMs: number;
  idlePssMiB: number;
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

async function sample(program: "nubo" | "MiniBrowser"): Promise<Sample> {
  const app = await launchApp(program === "nubo" ? {} : { program: miniBrowser });
  try {
    if (program === "MiniBrowser") await app.driver.get(pageUrl);
    const paint = await firstPaint(app);
    await new Promise((resolve) => setTimeout(resolve, idleMs));
    return {
      startToFirstPaintMs: paint.epochMs - processStartMs(app.pid),
      navigationToFirstPaintMs: paint.sinceNavigationMs,
      idlePssMiB: pssKiB(app.pid) / 1024,
    };
  } finally {
    await app.quit();
    removeFolders(app.folders);
  }
}

it("prints cold start and idle memory of nubo beside MiniBrowser", async () => {
  const samples: Record<"nubo" | "MiniBrowser", Sample[]> = { nubo: [], MiniBrowser: [] };
  for (let run = 0; run < runs; run++) {
    for (const program of ["nubo", "MiniBrowser"] as const) samples[program].push(await sample(program));
  }
  const figure = (program: "nubo" | "MiniBrowser", key: keyof Sample) => median(samples[program].map((s) => s[key]));
  const rows = (["startToFirstPaintMs", "navigationToFirstPaintMs", "idlePssMiB"] as const).map((key) => ({
    figure: key,
    nubo: figure("nubo", key).toFixed(1),
    MiniBrowser: figure("MiniBrowser", key).toFixed(1),
    "nubo / MiniBrowser": (figure("nubo", key) / figure("MiniBrowser", key)).toFixed(2),
  }));
  console.log(`medians of ${runs} alternating runs (MiniBrowser's start includes the WebDriver navigation it needs to open the page)`);
  console.table(rows);
});
