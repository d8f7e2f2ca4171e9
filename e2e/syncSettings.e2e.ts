import { By, Key } from "selenium-webdriver";
import { mkdirSync } from "node:fs";
import path from "node:path";

import { afterEach, describe, expect, it } from "vitest";

import { launchApp, quitLaunchedApps } from "./harness/app";
import { invokeInPage } from "./harness/hostCalls";
import { button } from "./harness/controls";
import { inPage, setLook, waitForFrame } from "./harness/page";
import { waitFor } from "./harness/processes";
import { saveScreenshot } from "./harness/screenshot";
import { useSecretService } from "./harness/secretService";
import { waitForTaskList } from "./harness/taskList";

afterEach(quitLaunchedApps);

const scratch = useSecretService("nubo-sync-settings-e2e-");

describe("the sync section in the settings", () => {
  it("takes a server's details from the keyboard, checks the passphrase twice, in both looks", async () => {
    const app = await launchApp();
    await waitForTaskList(app);
    await (await button(app.driver, "設定")).click();
    const section = await waitFor(
      "the sync section",
      async () => (await app.driver.findElements(By.css('[data-testid="sync-section"]')))[0],
    );
    await app.driver.executeScript("arguments[0].scrollIntoView({block: 'start'})", section);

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
    const connected = await invokeInPage(app.driver, "sync", "connect", { kind: "folder", location: shared, passphrase: "合言葉" });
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
});
