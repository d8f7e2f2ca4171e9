import { mkdirSync } from "node:fs";
import path from "node:path";

import { afterEach, describe, expect, it } from "vitest";

import { killWholeProgram, quitLaunchedApps } from "./harness/app";
import { invokeInPage } from "./harness/hostCalls";
import { useSecretService } from "./harness/secretService";
import {
  allTheSame,
  arrivalOf,
  callSync,
  execute,
  folderPlace,
  insertTasks,
  type Place,
  startDevice,
  startThreeDevices,
  taskRows,
  waitForTask,
  webDavPlace,
} from "./harness/syncDevices";
import { startWebDav, type WebDavServerKind } from "./harness/webdavServers";

// Three real programs with folders of their own sync through a shared folder and through
// `rclone serve webdav` and Apache's mod_dav over HTTPS, driven through the bridge the settings
// use. Their secrets go to a real gnome-keyring-daemon on the run's session bus. The first
// starts the sync at the place; the others join it. How fast an edit travels is measured by the
// sync benches, not here.

afterEach(quitLaunchedApps);

const scratch = useSecretService("nubo-sync-e2e-");

async function exercise(name: string, place: Place): Promise<void> {
  const apps = await startThreeDevices(place);

  // An edit on one appears on the others with nobody asking: the writer's pass comes once its
  // writes have been quiet for a moment, and the others' look at the place between passes finds
  // it. The wait leaves a loaded machine room, yet ends before the minute's full pass would
  // have brought the edit anyway.
  const id = `${name}-edit-0`;
  await execute(apps[1], `INSERT INTO tasks (id, parent_id, position, title) VALUES ('${id}', NULL, 'a0', '編集')`);
  await Promise.all([apps[0], apps[2]].map((reader) => arrivalOf(reader, id, Date.now(), 45_000)));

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
  expect((await taskRows(apps[0])).length).toBe(1 + 1 + 2000);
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
