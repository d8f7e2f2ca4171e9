import { By, type WebElement } from "selenium-webdriver";
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";

import { afterEach, describe, expect, it } from "vitest";

import { launchApp, quitLaunchedApps, type RunningApp } from "./harness/app";
import { button } from "./harness/controls";
import { setLook, waitForFrame } from "./harness/page";
import { waitFor } from "./harness/processes";
import { saveScreenshot } from "./harness/screenshot";
import { useSecretService } from "./harness/secretService";
import {
  allTheSame,
  callSync,
  execute,
  folderPlace,
  hasSyncSettings,
  insertTasks,
  keyringItems,
  startDevice,
  startThreeDevices,
  taskRows,
  trySync,
  waitForTask,
  webDavPlace,
} from "./harness/syncDevices";
import { waitForTaskList } from "./harness/taskList";
import { startWebDav, WEBDAV_PASSWORD, type WebDavServer, type WebDavServerKind } from "./harness/webdavServers";

// What goes wrong between real programs and real servers: a server that dies in the middle of a
// transfer, a wrong password, another passphrase, a change file altered on the way. Each time
// the device says why, keeps nothing it should not, loses no row and applies nothing twice.

afterEach(quitLaunchedApps);

const scratch = useSecretService("nubo-sync-faults-e2e-");

const PASSPHRASE = "朝のコーヒー";

/** Every file below the folder, as paths relative to it. */
const filesBelow = (folder: string): string[] =>
  readdirSync(folder, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile())
    .map((entry) => path.relative(folder, path.join(entry.parentPath, entry.name)));

async function withServer(kind: WebDavServerKind, body: (server: WebDavServer) => Promise<void>): Promise<void> {
  const server = await startWebDav(kind);
  try {
    await body(server);
  } finally {
    await server.close();
  }
}

/** Opens the settings and answers the sync section, scrolled into view. */
async function openSyncSection(app: RunningApp): Promise<WebElement> {
  await (await button(app.driver, "設定")).click();
  const section = await waitFor("the sync section", async () => (await app.driver.findElements(By.css('[data-testid="sync-section"]')))[0]);
  await app.driver.executeScript("arguments[0].scrollIntoView({block: 'start'})", section);
  return section;
}

const alertOf = async (section: WebElement) => (await section.findElements(By.css("[role=alert]")))[0];

async function screenshotsInBothLooks(app: RunningApp, name: string): Promise<void> {
  await waitForFrame(app.driver);
  for (const theme of ["light", "dark"] as const) {
    await setLook(app.driver, theme);
    await saveScreenshot(app, `${name}-${theme}`);
  }
}

describe.for<WebDavServerKind>(["rclone", "apache"])("sync through %s's WebDAV server", (kind) => {
  it("loses nothing and duplicates nothing when the server is killed in the middle of an upload", { timeout: 300_000 }, async () => {
    await withServer(kind, async (server) => {
      const place = webDavPlace(server, PASSPHRASE);
      const apps = await startThreeDevices(place);
      await insertTasks(apps[1], "before", 10);
      for (const app of [apps[0], apps[2]]) await waitForTask(app, "before-00010", Date.now());

      // Five files of 2,000 rows on their way out; the server dies as the first one lands.
      await insertTasks(apps[0], "bulk", 10_000);
      const before = new Set(filesBelow(server.served));
      const pass = trySync(apps[0], "syncNow");
      await waitFor("an upload to begin", () => (filesBelow(server.served).some((file) => !before.has(file)) ? true : undefined), 60_000, 2);
      await server.kill();
      // Killed before the last of the five was named: the upload was cut short.
      expect(filesBelow(server.served).filter((file) => !before.has(file) && file.endsWith(".nubo-change")).length).toBeLessThan(5);
      const failed = await pass;
      expect(failed.value?.state).toBe("error");
      expect(failed.value?.error).toMatchObject({ reason: "unreachable" });
      expect((await callSync(apps[0], "status")).error).toMatchObject({ reason: "unreachable" });

      // Meanwhile another device edits a row the large batch does not touch.
      await execute(apps[2], "UPDATE tasks SET title = 'サーバー停止中の変更' WHERE id = 'before-00001'");

      await server.restart();
      await allTheSame(apps);
      const rows = await taskRows(apps[0]);
      expect(rows).toHaveLength(10 + 10_000);
      expect(rows.find((row) => row.id === "before-00001")?.title).toBe("サーバー停止中の変更");
      for (const app of apps) expect(await callSync(app, "status")).toMatchObject({ state: "idle", error: null });
    });
  });

  it("refuses a wrong password, keeps nothing, and reports a password that became wrong", { timeout: 180_000 }, async () => {
    await withServer(kind, async (server) => {
      const place = webDavPlace(server, PASSPHRASE);
      const refused = await launchApp({ env: place.env });
      await waitForTaskList(refused);
      const rowsBefore = await taskRows(refused);
      const answer = await trySync(refused, "connect", { ...place.args, password: "wrong horse" });
      expect(answer).toMatchObject({ ok: false, reason: "unauthorised" });
      expect(hasSyncSettings(refused)).toBe(false);
      expect(keyringItems("passphrase", place)).toEqual([]);
      expect(keyringItems("webdav-password", place)).toEqual([]);
      expect(await callSync(refused, "status")).toMatchObject({ connected: false, error: null });
      expect(await taskRows(refused)).toEqual(rowsBefore);
      expect(filesBelow(server.served)).toEqual([]);

      // A connected device whose server password was changed under it.
      const device = await startDevice(place, "create");
      await insertTasks(device, "kept", 3);
      await callSync(device, "syncNow");
      server.setPassword("battery staple");
      if (kind === "rclone") {
        await server.kill();
        await server.restart();
      }
      const served = filesBelow(server.served).sort();
      await insertTasks(device, "later", 2);
      const rows = await taskRows(device);
      const status = await callSync(device, "syncNow");
      expect(status).toMatchObject({ connected: true, state: "error", error: { reason: "unauthorised" } });
      expect(await taskRows(device)).toEqual(rows);
      expect(filesBelow(server.served).sort()).toEqual(served);

      // The old password again: the next pass sends what waited, and the error clears.
      server.setPassword(WEBDAV_PASSWORD);
      if (kind === "rclone") {
        await server.kill();
        await server.restart();
      }
      expect(await callSync(device, "syncNow")).toMatchObject({ state: "idle", error: null });
      expect(filesBelow(server.served).length).toBeGreaterThan(served.length);
    });
  });
});

describe("sync refusing what it cannot trust", () => {
  it("refuses another passphrase for an account, keeps nothing, and says so in the section", { timeout: 180_000 }, async () => {
    await withServer("rclone", async (server) => {
      const place = webDavPlace(server, PASSPHRASE);
      const first = await startDevice(place, "create");
      await insertTasks(first, "first", 3);
      await callSync(first, "syncNow");
      const secretsBefore = [keyringItems("passphrase", place), keyringItems("webdav-password", place)];
      expect(secretsBefore[0]).toHaveLength(1);

      const second = await launchApp({ env: place.env });
      await waitForTaskList(second);
      const rowsBefore = await taskRows(second);
      expect(await trySync(second, "connect", { ...place.args, passphrase: "夜の紅茶" })).toMatchObject({ ok: false, reason: "wrongPassphrase" });

      // The same through the section, as a person would.
      const section = await openSyncSection(second);
      const address = await section.findElement(By.css("input[type=url]"));
      await address.click();
      await address.sendKeys(server.url);
      const [user, password, passphrase, again] = await section.findElements(By.css("input[type=text], input[type=password]"));
      await user?.sendKeys(server.user);
      await password?.sendKeys(WEBDAV_PASSWORD);
      await passphrase?.sendKeys("夜の紅茶");
      await again?.sendKeys("夜の紅茶");
      await (await section.findElement(By.xpath(".//button[normalize-space()='接続']"))).click();
      const alert = await waitFor("the refusal", () => alertOf(section));
      expect(await alert.getText()).toBe("パスフレーズが違います。");
      await screenshotsInBothLooks(second, "sync-section-wrong-passphrase");

      expect(hasSyncSettings(second)).toBe(false);
      expect(await callSync(second, "status")).toMatchObject({ connected: false });
      // The first device's secrets are the ones still kept, not overwritten by the refused try.
      expect([keyringItems("passphrase", place), keyringItems("webdav-password", place)]).toEqual(secretsBefore);
      expect(await taskRows(second)).toEqual(rowsBefore);
    });
  });

  it("refuses a tampered change file, applies nothing from it, and applies it once it is whole again", { timeout: 180_000 }, async () => {
    const shared = path.join(scratch, "tampered");
    mkdirSync(shared, { recursive: true });
    const place = folderPlace(shared, PASSPHRASE);
    const writer = await startDevice(place, "create");
    const reader = await startDevice(place, "join");
    await insertTasks(writer, "base", 3);
    await waitForTask(reader, "base-00003", Date.now());

    const before = new Set(filesBelow(shared));
    await insertTasks(writer, "tampered", 3);
    await callSync(writer, "syncNow");
    const [changeFile, ...others] = filesBelow(shared).filter((file) => !before.has(file) && file.endsWith(".nubo-change"));
    expect(others).toEqual([]);
    const file = path.join(shared, changeFile ?? "");
    const whole = readFileSync(file);
    const altered = Buffer.from(whole);
    const middle = altered.length >> 1;
    altered.writeUInt8((altered.readUInt8(middle) ^ 0x01), middle);
    writeFileSync(file, altered);

    const rows = await taskRows(reader);
    const refused = await callSync(reader, "syncNow");
    expect(refused).toMatchObject({ state: "error", error: { reason: "damagedFile" } });
    expect(await taskRows(reader)).toEqual(rows);

    const section = await openSyncSection(reader);
    const alert = await waitFor("the damaged file", () => alertOf(section));
    expect(await alert.getText()).toBe("壊れたファイルがあり、一部の端末の変更を取り込めていません。");
    await screenshotsInBothLooks(reader, "sync-section-damaged-file");

    // Whole again (a file-sync client finished bringing it in): the next pass applies it.
    writeFileSync(file, whole);
    expect(await callSync(reader, "syncNow")).toMatchObject({ state: "idle", error: null });
    expect((await taskRows(reader)).filter((row) => String(row.id).startsWith("tampered-"))).toHaveLength(3);
    await waitFor("the section to clear", async () => ((await alertOf(section)) === undefined ? true : undefined));
  });
});
