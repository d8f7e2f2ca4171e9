import { existsSync, readdirSync, readFileSync } from "node:fs";
import path from "node:path";

import { afterEach, describe, expect, it } from "vitest";

import BetterSqlite3 from "better-sqlite3";
import { By } from "selenium-webdriver";

import { localDateKey } from "../foundation/clock";
import { addDays } from "../reports/periods";
import { killWholeProgram, launchApp, quitLaunchedApps, type RunningApp } from "./harness/app";
import { button } from "./harness/controls";
import { shiftableClock } from "./harness/fakeClock";
import { databaseFile, newUserFolders, type UserFolders } from "./harness/folders";
import { invokeInPage, select } from "./harness/hostCalls";
import { waitFor } from "./harness/processes";
import { saveScreenshot } from "./harness/screenshot";
import { waitForTaskList } from "./harness/taskList";

afterEach(quitLaunchedApps);

const DAY = 86_400;
// The program looks 10 s after start and every 30 s after that.
const BACKUP_WAIT = 45_000;

const backupFolder = (folders: UserFolders) => path.join(folders.data, "Nubo", "backups");
const backupNames = (folders: UserFolders) => (existsSync(backupFolder(folders)) ? readdirSync(backupFolder(folders)).sort() : []);

function waitForBackup(folders: UserFolders, name: string): Promise<true> {
  return waitFor(`the backup ${name}`, () => (backupNames(folders).includes(name) ? true : undefined), BACKUP_WAIT);
}

async function execute(app: RunningApp, query: string) {
  const answer = await invokeInPage(app.driver, "storage", "execute", { db: "sqlite:nubo.db", query, values: [] });
  if (!answer.ok) throw new Error(answer.error);
}

describe("backups in the window", () => {
  it("appear once a day, and a restore from the settings brings back the older tasks", { timeout: 180_000 }, async () => {
    const folders = newUserFolders();
    const clock = shiftableClock(folders);
    const app = await launchApp({ folders, env: clock.env });
    await waitForTaskList(app);
    const today = localDateKey(Date.now());
    await waitForBackup(folders, `nubo-${today}.db`);

    // A day later every task is gone; the backup of the new day holds none.
    await execute(app, "DELETE FROM tasks");
    clock.shift(DAY);
    const tomorrow = addDays(today, 1);
    await waitForBackup(folders, `nubo-${tomorrow}.db`);
    expect(backupNames(folders)).toEqual([`nubo-${today}.db`, `nubo-${tomorrow}.db`]);

    await (await button(app.driver, "設定")).click();
    const list = await waitFor("the backups in the settings", async () => (await app.driver.findElements(By.css('[data-testid="backup-list"]')))[0]);
    await app.driver.executeScript("arguments[0].scrollIntoView()", list);
    await saveScreenshot(app, "backups-in-settings-light");
    const older = await list.findElement(By.css(`[data-backup="nubo-${today}.db"]`));
    expect(await older.getText()).toContain("タスク 3件");
    await (await older.findElement(By.xpath(".//button[normalize-space()='復元']"))).click();
    await (await older.findElement(By.xpath(".//button[normalize-space()='復元する']"))).click();
    await waitFor("the restored tasks in nubo.db", async () =>
      (await select(app.driver, "SELECT id FROM tasks")).length === 3 ? true : undefined,
    );
    // The window shows them, and the replaced database stays as a backup of its own.
    await waitFor("the restored tasks in the list", async () =>
      (await app.driver.findElements(By.css("[data-task-row]"))).length >= 3 ? true : undefined,
    );
    const replaced = backupNames(folders).find((name) => name.endsWith("-replaced.db")) ?? "";
    expect(replaced.startsWith(`nubo-${tomorrow}-`)).toBe(true);
    const kept = new BetterSqlite3(path.join(backupFolder(folders), replaced), { readonly: true });
    expect(kept.prepare("SELECT count(*) AS n FROM tasks").get()).toEqual({ n: 0 });
    kept.close();
  });

  it("killed in the middle of a backup leaves no partial backup, and the next start makes a whole one", { timeout: 180_000 }, async () => {
    const folders = newUserFolders();
    const clock = shiftableClock(folders);
    const app = await launchApp({ folders, env: clock.env });
    await waitForTaskList(app);
    const today = localDateKey(Date.now());
    await waitForBackup(folders, `nubo-${today}.db`);
    // Enough rows that the copy takes a while, so the kill lands in the middle of it.
    await execute(
      app,
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400000) " +
        "INSERT INTO task_histories (id, status, target_time, elapsed_time, title_snapshot, ancestor_titles_snapshot) " +
        "SELECT 'run-' || i, 'done', 1500, 1500, printf('%0200d', i), '[]' FROM n",
    );
    clock.shift(DAY);
    const tomorrow = addDays(today, 1);
    const partial = `nubo-${tomorrow}.db.partial`;
    await waitFor("the partial copy", () => (backupNames(folders).includes(partial) ? true : undefined), BACKUP_WAIT);
    await killWholeProgram(app);
    expect(backupNames(folders)).not.toContain(`nubo-${tomorrow}.db`);

    // A new start on the same shifted day: the leftover goes, a whole backup takes its place.
    const again = await launchApp({ folders, env: clock.env });
    await waitForTaskList(again);
    await waitForBackup(folders, `nubo-${tomorrow}.db`);
    expect(backupNames(folders)).toEqual([`nubo-${today}.db`, `nubo-${tomorrow}.db`]);
    const copy = new BetterSqlite3(path.join(backupFolder(folders), `nubo-${tomorrow}.db`), { readonly: true });
    expect(copy.pragma("quick_check", { simple: true })).toBe("ok");
    expect(copy.prepare("SELECT count(*) AS n FROM task_histories").get()).toEqual({ n: 400_000 });
    copy.close();
    expect(readFileSync(databaseFile(folders)).length).toBeGreaterThan(0);
  });
});
