import { By } from "selenium-webdriver";
import { StaleElementReferenceError } from "selenium-webdriver/lib/error";

import type { RunningApp } from "./app";
import { inPage, waitForFrame } from "./page";
import { waitFor } from "./processes";
import { saveScreenshot } from "./screenshot";

// The update notice's card, as the update suites read it.
type Window = Pick<RunningApp, "driver">;

export const card = (app: Window) => app.driver.findElements(By.css("body > [role=status], body > * > [role=status]"));

// The card is drawn anew as the download moves on, so an element found a moment ago may be gone
// by the time its text is read: then it is looked up again.
export async function cardText(app: Window): Promise<string | null> {
  for (;;) {
    try {
      // Finding it can meet a card that is being replaced, as reading its text can.
      const [found] = await card(app);
      if (!found) return null;
      return await found.getText();
    } catch (error) {
      if (!(error instanceof StaleElementReferenceError)) throw error;
    }
  }
}

export async function waitForCard(app: Window, text: string, timeoutMs = 20_000): Promise<void> {
  await waitFor(`a card saying ${text}`, async () => ((await cardText(app))?.includes(text) ? true : undefined), timeoutMs);
  await waitForFrame(app.driver);
}

// Both looks of what the window shows now.
export async function screenshotBothLooks(app: Window, name: string): Promise<void> {
  for (const theme of ["light", "dark"]) {
    await inPage(app.driver, (_, theme: string) => { document.documentElement.setAttribute("data-theme", theme); }, theme);
    await app.driver.sleep(1000); // the colour fades, nested ones included
    await waitForFrame(app.driver);
    await saveScreenshot(app, `${name}-${theme}`);
  }
  await inPage(app.driver, () => { document.documentElement.setAttribute("data-theme", "system"); });
}
