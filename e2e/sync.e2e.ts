import { mkdirSync } from "node:fs";
import path from "node:path";

import { afterEach, describe, expect, it } from "vitest";

import { killWholeProgram, launchApp, quitLaunchedApps, type RunningApp } from "./harness/app";
import { invokeInPage, select } from "./harness/hostCalls";
import { waitFor } from "./harness/processes";
import { useSecretService } from "./harness/secretService";
import { waitForTaskList } from "./harness/taskList";
import { startWebDavServer, type WebDavServer } from "./harness/webDavServer";

// Three real programs with folders of their own sync through a shared folder and through
// `rclone serve webdav` over HTTPS, driven through the bridge the settings use. Their secrets go
// to a real gnome-keyring-daemon on the run's session bus. The first starts the sync there; the
// others join it.

afterEach(quitLaunchedApps);

const scratch = useSecretService("nubo-sync-e2e-");

interface Place {
  args: Record<string, string>;
  env: Record<string, string>;
  /** Requests the server has answered so far; a folder has no server. */
  requests?: () => number;
}

async function call(app: RunningApp, operation: string, args: Record<string, unknown> = {}): Promise<Record<string, unknown>> {
  const answer = await invokeInPage(app.driver, "sync", operation, args);
  if (!answer.ok) throw new Error(`sync.${operation}: ${answer.error ?? ""}`);
  return answer.value as Record<string, unknown>;
}

async function execute(app: RunningApp, query: string): Promise<void> {
  const answer = await invokeInPage(app.driver, "storage", "execute", { db: "sqlite:nubo.db", query, values: [] });
  if (!answer.ok) throw new Error(answer.error);
}

const rows = (app: RunningApp) => select(app.driver, "SELECT id, parent_id, position, title, today FROM tasks ORDER BY id");
const hasTask = async (app: RunningApp, id: string) => (await select(app.driver, "SELECT 1 FROM tasks WHERE id = ?", [id])).length > 0;

// A new device that starts the sync there or joins it, or one that ran before (its folders).
async function startDevice(place: Place, how: "create" | "join" | RunningApp["folders"]): Promise<RunningApp> {
  const folders = typeof how === "string" ? undefined : how;
  const app = await launchApp({ env: place.env, ...(folders ? { folders } : {}) });
  await waitForTaskList(app);
  if (!folders) {
    // Every new list starts with the same sample tasks; here each device starts empty.
    await execute(app, "DELETE FROM tasks");
    const status = await call(app, "connect", { ...place.args, ...(how === "create" ? { create: true } : {}) });
    expect(status.connected).toBe(true);
  }
  return app;
}

// Asks for passes on `app` until the task is there; answers the milliseconds since `since`.
async function waitForTask(app: RunningApp, id: string, since: number): Promise<number> {
  return waitFor(`task ${id}`, async () => {
    await call(app, "syncNow");
    return (await hasTask(app, id)) ? Date.now() - since : undefined;
  }, 60_000);
}

// Waits, asking nothing, until the task is there; answers the milliseconds since `since`.
async function arrivalOf(app: RunningApp, id: string, since: number): Promise<number> {
  return waitFor(`task ${id} without sync now`, async () => ((await hasTask(app, id)) ? Date.now() - since : undefined), 90_000);
}

function figures(name: string, times: number[]): void {
  const sorted = [...times].sort((a, b) => a - b);
  const at = (share: number) => sorted[Math.min(sorted.length - 1, Math.ceil(share * sorted.length) - 1)] ?? Number.NaN;
  console.log(`[figure] ${name}: edit to row on another instance, no sync now, n=${String(sorted.length)}, median ${String(at(0.5))} ms, p95 ${String(at(0.95))} ms`);
}

async function allTheSame(apps: readonly [RunningApp, ...RunningApp[]]): Promise<void> {
  for (let round = 0; round < 2; round++) for (const app of apps) await call(app, "syncNow");
  const first = await rows(apps[0]);
  for (const app of apps.slice(1)) expect(await rows(app)).toEqual(first);
}

async function exercise(name: string, place: Place): Promise<void> {
  const apps: [RunningApp, RunningApp, RunningApp] = [
    await startDevice(place, "create"),
    await startDevice(place, "join"),
    await startDevice(place, "join"),
  ];

  // An edit on one appears on the others by itself: the writer's pass comes once its writes
  // have been quiet for a moment, and the others' look at the place between passes finds it.
  const times: number[] = [];
  for (let round = 0; round < 9; round++) {
    const writer = apps[round % 3] ?? apps[0];
    const id = `${name}-edit-${String(round)}`;
    const since = Date.now();
    await execute(writer, `INSERT INTO tasks (id, parent_id, position, title) VALUES ('${id}', NULL, 'a${String(round)}', '編集 ${String(round)}')`);
    times.push(...(await Promise.all(apps.filter((app) => app !== writer).map((reader) => arrivalOf(reader, id, since)))));
  }
  figures(name, times);
  if (place.requests) {
    // Three devices that have nothing to send (the last edit's passes over): what the server
    // sees of each in a minute, the minute's full pass included.
    await new Promise((resolve) => setTimeout(resolve, 5_000));
    const before = place.requests();
    await new Promise((resolve) => setTimeout(resolve, 60_000));
    console.log(`[figure] ${name}: requests an idle device sends, ${((place.requests() - before) / 3).toFixed(1)} per minute`);
  }

  // One instance closed while the others edit, then back.
  const away = apps[2];
  await away.quit();
  await execute(apps[0], `UPDATE tasks SET title = '留守中の変更' WHERE id = '${name}-edit-0'`);
  await execute(apps[1], `INSERT INTO tasks (id, parent_id, position, title) VALUES ('${name}-while-away', NULL, 'b0', '留守中')`);
  await call(apps[0], "syncNow");
  await call(apps[1], "syncNow");
  apps[2] = await startDevice(place, away.folders);
  await waitForTask(apps[2], `${name}-while-away`, Date.now());

  // Killed during a pass: a large batch is on its way out when the program dies.
  await execute(apps[0], `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)
    INSERT INTO tasks (id, parent_id, position, title) SELECT '${name}-bulk-' || printf('%04d', i), NULL, 'c' || printf('%04d', i), '大量 ' || i FROM n`);
  const folders = apps[0].folders;
  void invokeInPage(apps[0].driver, "sync", "syncNow").catch(() => undefined);
  await new Promise((resolve) => setTimeout(resolve, 150));
  await killWholeProgram(apps[0]);
  apps[0] = await startDevice(place, folders);

  await allTheSame(apps);
  expect((await rows(apps[0])).length).toBe(9 + 1 + 2000);
  const status = await call(apps[0], "status");
  expect(status.state).toBe("idle");
  expect(status.error).toBeNull();
}

describe("sync between three instances", () => {
  it("through a shared folder", { timeout: 420_000 }, async () => {
    const shared = path.join(scratch, "shared");
    mkdirSync(shared, { recursive: true });
    await exercise("folder", { args: { kind: "folder", location: shared, passphrase: "朝のコーヒー" }, env: {} });
  });

  it("through rclone's WebDAV server over HTTPS", { timeout: 480_000 }, async () => {
    let server: WebDavServer | undefined;
    try {
      server = await startWebDavServer(scratch);
      await exercise("webdav", { args: { ...server.place, passphrase: "朝のコーヒー" }, env: server.env, requests: server.requests });
    } finally {
      await server?.stop();
    }
  });
});
