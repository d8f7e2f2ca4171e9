import { By, Key } from "selenium-webdriver";
import { afterEach, describe, expect, it } from "vitest";

import { launchApp, quitLaunchedApps } from "./harness/app";
import { button } from "./harness/controls";
import { inPage, setLook, waitForFrame } from "./harness/page";
import { waitFor } from "./harness/processes";
import { saveScreenshot } from "./harness/screenshot";
import { waitForTaskList } from "./harness/taskList";

afterEach(quitLaunchedApps);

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
});
