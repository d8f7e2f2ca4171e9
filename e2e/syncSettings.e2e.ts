import { By, Key, type WebElement } from "selenium-webdriver";
import { mkdirSync } from "node:fs";
import path from "node:path";

import { afterEach, describe, expect, it } from "vitest";

import { launchApp, quitLaunchedApps, type RunningApp } from "./harness/app";
import { invokeInPage, select } from "./harness/hostCalls";
import { button } from "./harness/controls";
import { inPage, setLook, waitForFrame } from "./harness/page";
import { waitFor } from "./harness/processes";
import { saveScreenshot } from "./harness/screenshot";
import { useSecretService } from "./harness/secretService";
import { waitForTaskList } from "./harness/taskList";
import { callSync, execute, webDavPlace } from "./harness/syncDevices";
import { startWebDav } from "./harness/webdavServers";

afterEach(quitLaunchedApps);

const scratch = useSecretService("nubo-sync-settings-e2e-");

// Opens the settings and brings their sync section to the top of the dialog.
async function openSyncSection(app: RunningApp): Promise<WebElement> {
  await (await button(app.driver, "設定")).click();
  const section = await waitFor("the sync section", async () => (await app.driver.findElements(By.css('[data-testid="sync-section"]')))[0]);
  await app.driver.executeScript("arguments[0].scrollIntoView({block: 'start'})", section);
  return section;
}

describe("the sync section in the settings", () => {
  it("takes a server's details from the keyboard, checks the passphrase twice, in both looks", async () => {
    const app = await launchApp();
    await waitForTaskList(app);
    const section = await openSyncSection(app);

    const address = await section.findElement(By.css("input[type=url]"));
    await address.click();
    await address.sendKeys(
      "https://dav.example/nubo",
      Key.TAB,
      "mai",
      Key.TAB,
      "password",
      Key.TAB,
      "合言葉",
      Key.TAB,
      "合言葉ちがい",
    );
    const focused = await inPage(app.driver, () => document.activeElement?.getAttribute("autocomplete") ?? "");
    expect(focused).toBe("new-password");
    await (await section.findElement(By.xpath(".//button[normalize-space()='接続']"))).click();
    const alert = await waitFor("the mismatch", async () => (await section.findElements(By.css("[role=alert]")))[0]);
    expect(await alert.getText()).toBe("パスフレーズが一致しません。");

    // The focus stays visible on the fields: back to the second passphrase from the keyboard.
    await (await section.findElements(By.css("input[type=password]")))[2]?.click();
    await waitForFrame(app.driver);
    for (const theme of ["light", "dark"] as const) {
      await setLook(app.driver, theme);
      await saveScreenshot(app, `sync-section-form-${theme}`);
    }

    // A folder in place of a server: no account, a button that opens the desktop's chooser.
    await (await section.findElement(By.xpath(".//label[normalize-space()='フォルダー']"))).click();
    await waitFor("the folder row", async () => (await section.findElements(By.css('[data-testid="sync-folder"]')))[0]);
    expect(await section.findElements(By.css("input[type=url]"))).toHaveLength(0);
    await saveScreenshot(app, "sync-section-folder-dark");
  });

  it("shows a connected folder with its last sync, syncs now from the keyboard, in both looks", async () => {
    const app = await launchApp();
    await waitForTaskList(app);
    const shared = path.join(scratch, "shared");
    mkdirSync(shared, { recursive: true });
    const connected = await invokeInPage(app.driver, "sync", "connect", { kind: "folder", location: shared, passphrase: "合言葉", create: true });
    expect(connected.ok).toBe(true);

    await (await button(app.driver, "設定")).click();
    const section = await waitFor("the connected section", async () => {
      const found = (await app.driver.findElements(By.css('[data-testid="sync-section"]')))[0];
      return found !== undefined && (await found.findElements(By.css('[data-testid="sync-last"]'))).length > 0 ? found : undefined;
    });
    await app.driver.executeScript("arguments[0].scrollIntoView({block: 'start'})", section);
    // A long path is cut to the width with an ellipsis; the whole path is its tooltip.
    const place = await section.findElement(By.xpath(".//dd[starts-with(normalize-space(), 'フォルダー')]"));
    expect(await place.getAttribute("title")).toBe(shared);

    const syncNow = await section.findElement(By.xpath(".//button[normalize-space()='今すぐ同期']"));
    await app.driver.executeScript("arguments[0].focus()", syncNow);
    await syncNow.sendKeys(Key.ENTER);
    await waitFor("a last sync time", async () => {
      const last = await section.findElement(By.css('[data-testid="sync-last"]')).getText();
      return /\d/.test(last) ? last : undefined;
    });
    await app.driver.executeScript("arguments[0].focus()", syncNow);
    await waitForFrame(app.driver);
    for (const theme of ["light", "dark"] as const) {
      await setLook(app.driver, theme);
      await saveScreenshot(app, `sync-section-connected-${theme}`);
    }
  });

  it("asks before starting a new sync on a server that holds none, answered from the keyboard, in both looks", { timeout: 120_000 }, async () => {
    const server = await startWebDav("rclone");
    try {
      const place = webDavPlace(server, "合言葉");
      const app = await launchApp({ env: place.env });
      await waitForTaskList(app);
      const section = await openSyncSection(app);
      const address = await section.findElement(By.css("input[type=url]"));
      await address.click();
      const { location = "", user = "", password = "" } = place.args;
      await address.sendKeys(location, Key.TAB, user, Key.TAB, password, Key.TAB, "合言葉", Key.TAB, "合言葉", Key.ENTER);

      const question = await waitFor("the question", async () => (await section.findElements(By.css("[role=alertdialog]")))[0]);
      expect(await question.getText()).toContain("ここにはまだ同期がありません。\n新しく始めますか？");
      expect(await inPage(app.driver, () => document.activeElement?.textContent ?? "")).toBe("新しく始める");
      expect((await callSync(app, "status")).connected).toBe(false);
      await app.driver.executeScript("arguments[0].scrollIntoView({block: 'center'})", question);
      await waitForFrame(app.driver);
      for (const theme of ["light", "dark"] as const) {
        await setLook(app.driver, theme);
        await saveScreenshot(app, `sync-new-sync-question-${theme}`);
      }

      await app.driver.actions({ async: true }).sendKeys(Key.ENTER).perform();
      await waitFor("the connected section", async () => (await section.findElements(By.css('[data-testid="sync-last"]')))[0]);
      expect((await callSync(app, "status")).location).toBe(location);
    } finally {
      await server.close();
    }
  });

  it("lists the title two devices changed at once, with the way back, in both looks", { timeout: 120_000 }, async () => {
    const shared = path.join(scratch, "conflicts");
    mkdirSync(shared, { recursive: true });
    const [home, work] = [await launchApp(), await launchApp()];
    for (const app of [home, work]) {
      await waitForTaskList(app);
      // Every new list starts with the same sample tasks, made at different moments.
      await execute(app, "DELETE FROM tasks");
    }
    await callSync(home, "connect", { kind: "folder", location: shared, passphrase: "合言葉", create: true });
    await callSync(work, "connect", { kind: "folder", location: shared, passphrase: "合言葉" });
    await execute(home, "INSERT INTO tasks (id, parent_id, position, title) VALUES ('plan', NULL, 'a0', '企画書'), ('milk', NULL, 'a1', '買い物')");
    await callSync(home, "syncNow");
    await waitFor("the task on the other device", async () => {
      await callSync(work, "syncNow");
      return (await select(work.driver, "SELECT 1 FROM tasks WHERE id = 'plan'")).length > 0 || undefined;
    });

    // Both change the title before either hears of the other's change.
    await execute(home, "UPDATE tasks SET title = '企画書（家で直した）' WHERE id = 'plan'");
    await execute(home, "UPDATE tasks SET title = '牛乳を買う' WHERE id = 'milk'");
    await new Promise((resolve) => setTimeout(resolve, 20));
    await execute(work, "UPDATE tasks SET title = '企画書（職場で直した）' WHERE id = 'plan'");
    await execute(work, "UPDATE tasks SET title = '卵を買う' WHERE id = 'milk'");
    for (const app of [home, work, home]) await callSync(app, "syncNow");
    expect((await callSync(home, "status")).conflicts).toBe(2);

    await (await button(home.driver, "設定")).click();
    const entries = await waitFor("the conflict list", async () => {
      const found = await home.driver.findElements(By.css("[data-conflict]"));
      return found.length === 2 ? found : undefined;
    });
    const texts = (await Promise.all(entries.map((entry) => entry.getText()))).join("\n");
    expect(texts).toContain("企画書（家で直した）");
    expect(texts).toContain("牛乳を買う");
    await home.driver.executeScript("arguments[0].scrollIntoView({block: 'center'})", entries[0]);
    await waitForFrame(home.driver);
    for (const theme of ["light", "dark"] as const) {
      await setLook(home.driver, theme);
      await saveScreenshot(home, `sync-conflicts-${theme}`);
    }
  });
});
