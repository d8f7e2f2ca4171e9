import { mkdirSync } from "node:fs";
import path from "node:path";

import { afterEach, describe, expect, it } from "vitest";

import { killWholeProgram, quitLaunchedApps, type RunningApp } from "./harness/app";
import { invokeInPage } from "./harness/hostCalls";
import { useSecretService } from "./harness/secretService";
import {
  allTheSame,
  callSync,
  execute,
  folderPlace,
  insertTasks,
  type Place,
  startDevice,
  taskRows,
  waitForTask,
  webDavPlace,
} from "./harness/syncDevices";
import { startWebDav, type WebDavServerKind } from "./harness/webdavServers";

// Three real programs with folders of their own sync through a shared folder and through
// `rclone serve webdav` and Apache's mod_dav over HTTPS, driven through the bridge the settings
// use. Their secrets go to a real gnome-keyring-daemon on the run's session bus.

afterEach(quitLaunchedApps);

const scratch = useSecretService("nubo-sync-e2e-");

function figures(name: string, times: number[]): void {
  const sorted = [...times].sort((a, b) => a - b);
  const at = (share: number) => sorted[Math.min(sorted.length - 1, Math.ceil(share * sorted.length) - 1)] ?? Number.NaN;
  console.log(`[figure] ${name}: edit to row on another instance, n=${String(sorted.length)}, median ${String(at(0.5))} ms, p95 ${String(at(0.95))} ms`);
}

async function exercise(name: string, place: Place): Promise<void> {
  const apps: [RunningApp, RunningApp, RunningApp] = [await startDevice(place), await startDevice(place), await startDevice(place)];

  // An edit on one appears on the others: the writer's pass comes by itself once its writes
  // have been quiet for a moment; the others ask.
  const times: number[] = [];
  for (let round = 0; round < 9; round++) {
    const writer = apps[round % 3] ?? apps[0];
    const id = `${name}-edit-${String(round)}`;
    const since = Date.now();
    await execute(writer, `INSERT INTO tasks (id, parent_id, position, title) VALUES ('${id}', NULL, 'a${String(round)}', '編集 ${String(round)}')`);
    for (const reader of apps.filter((app) => app !== writer)) times.push(await waitForTask(reader, id, since));
  }
  figures(name, times);

  // One instance closed while the others edit, then back.
  const away = apps[2];
  await away.quit();
  await execute(apps[0], `UPDATE tasks SET title = '留守中の変更' WHERE id = '${name}-edit-0'`);
  await execute(apps[1], `INSERT INTO tasks (id, parent_id, position, title) VALUES ('${name}-while-away', NULL, 'b0', '留守中')`);
  await callSync(apps[0], "syncNow");
  await callSync(apps[1], "syncNow");
  apps[2] = await startDevice(place, away.folders);
  await waitForTask(apps[2], `${name}-while-away`, Date.now());

  // Killed during a pass: a large batch is on its way out when the program dies.
  await insertTasks(apps[0], `${name}-bulk`, 2000);
  const folders = apps[0].folders;
  void invokeInPage(apps[0].driver, "sync", "syncNow").catch(() => undefined);
  await new Promise((resolve) => setTimeout(resolve, 150));
  await killWholeProgram(apps[0]);
  apps[0] = await startDevice(place, folders);

  await allTheSame(apps);
  expect((await taskRows(apps[0])).length).toBe(9 + 1 + 2000);
  const status = await callSync(apps[0], "status");
  expect(status.state).toBe("idle");
  expect(status.error).toBeNull();
}

describe("sync between three instances", () => {
  it("through a shared folder", { timeout: 300_000 }, async () => {
    const shared = path.join(scratch, "shared");
    mkdirSync(shared, { recursive: true });
    await exercise("folder", folderPlace(shared, "朝のコーヒー"));
  });

  it.for<WebDavServerKind>(["rclone", "apache"])("through %s's WebDAV server over HTTPS", { timeout: 300_000 }, async (kind) => {
    const server = await startWebDav(kind);
    try {
      await exercise(kind, webDavPlace(server, "朝のコーヒー"));
    } finally {
      await server.close();
    }
  });
});
