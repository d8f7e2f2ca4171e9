// How long an edit on one of three instances takes to become a row on the other two, through a
// shared folder and through rclone's and Apache's WebDAV servers over HTTPS: once with the
// others asking for a pass ("sync now") until it is there, once with nobody asking, where their
// look at the place between passes brings it. And, on each server, how many requests a device
// with nothing to send makes in a minute.
import { mkdirSync } from "node:fs";
import path from "node:path";

import { afterAll, afterEach, it } from "vitest";

import { quitLaunchedApps, type RunningApp } from "../harness/app";
import { useSecretService } from "../harness/secretService";
import { arrivalOf, execute, folderPlace, type Place, startThreeDevices, waitForTask, webDavPlace } from "../harness/syncDevices";
import { startWebDav, type WebDavServerKind } from "../harness/webdavServers";
import { figure } from "./keyFrames";

// Edits per way of asking; each reaches two instances.
const ROUNDS = Number(process.env.NUBO_BENCH_SYNC_ROUNDS ?? 6);
const IDLE_MS = 60_000;

const scratch = useSecretService("nubo-sync-edit-bench-");
afterEach(quitLaunchedApps);

type Transport = "folder" | WebDavServerKind;
const table: Record<string, string>[] = [];

/** Milliseconds from each edit to its row on each other instance, the writer taking turns. */
async function editToRow(apps: readonly RunningApp[], name: string, asking: boolean): Promise<number[]> {
  const times: number[] = [];
  for (let round = 0; round < ROUNDS; round++) {
    const writer = apps[round % apps.length];
    if (!writer) break;
    const id = `${name}-${asking ? "asked" : "unasked"}-${String(round)}`;
    const since = Date.now();
    await execute(writer, `INSERT INTO tasks (id, parent_id, position, title) VALUES ('${id}', NULL, '${id}', '編集 ${String(round)}')`);
    const readers = apps.filter((app) => app !== writer);
    times.push(...(await Promise.all(readers.map((reader) => (asking ? waitForTask(reader, id, since) : arrivalOf(reader, id, since))))));
  }
  return times;
}

/** Requests the place's server answers in a minute, per device, once the last edit's passes are over. */
async function idleRequestsPerMinute(place: Place, devices: number): Promise<number | undefined> {
  if (!place.requests) return undefined;
  await new Promise((resolve) => setTimeout(resolve, 5_000));
  const before = place.requests();
  await new Promise((resolve) => setTimeout(resolve, IDLE_MS));
  return (place.requests() - before) / devices;
}

async function measure(transport: Transport, place: Place): Promise<void> {
  const apps = await startThreeDevices(place);
  const asked = figure(await editToRow(apps, transport, true));
  const unasked = figure(await editToRow(apps, transport, false));
  const idle = await idleRequestsPerMinute(place, apps.length);
  const n = String(ROUNDS * 2);
  console.log(`[figure] ${transport}: edit to row on another instance, sync now asked, n=${n}, median ${asked.median.toFixed(0)} ms, p95 ${asked.p95.toFixed(0)} ms`);
  console.log(`[figure] ${transport}: edit to row on another instance, nobody asking, n=${n}, median ${unasked.median.toFixed(0)} ms, p95 ${unasked.p95.toFixed(0)} ms`);
  if (idle !== undefined) console.log(`[figure] ${transport}: requests an idle device sends, ${idle.toFixed(1)} per minute`);
  table.push({
    transport,
    "asked: median ms": asked.median.toFixed(0),
    "asked: p95 ms": asked.p95.toFixed(0),
    "nobody asking: median ms": unasked.median.toFixed(0),
    "nobody asking: p95 ms": unasked.p95.toFixed(0),
    "idle requests per device per minute": idle?.toFixed(1) ?? "",
  });
}

afterAll(() => {
  console.log(`sync, three instances, ${String(ROUNDS)} edits each way of asking, each timed to both other instances`);
  console.table(table);
});

it("prints edit to row through a shared folder", async () => {
  const shared = path.join(scratch, "shared");
  mkdirSync(shared, { recursive: true });
  await measure("folder", folderPlace(shared, "朝のコーヒー"));
});

it.for<WebDavServerKind>(["rclone", "apache"])("prints edit to row and an idle device's requests through %s's WebDAV server", async (kind) => {
  const server = await startWebDav(kind);
  try {
    await measure(kind, webDavPlace(server, "朝のコーヒー"));
  } finally {
    await server.close();
  }
});
