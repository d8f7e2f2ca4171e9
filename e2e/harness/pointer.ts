import type { WebElement } from "selenium-webdriver";

import type { RunningApp } from "./app";
import { xdotool } from "./display";

// A real middle-button click at the element's centre. The window sits at the screen's origin
// (there is no window manager on the test display), so page coordinates are screen coordinates.
export async function middleClick(app: RunningApp, element: WebElement): Promise<void> {
  const rect = await element.getRect();
  const x = Math.round(rect.x + rect.width / 2);
  const y = Math.round(rect.y + rect.height / 2);
  xdotool(["mousemove", String(x), String(y), "click", "2"]);
  await app.driver.sleep(300);
}
