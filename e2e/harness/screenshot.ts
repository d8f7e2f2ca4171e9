import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";

import type { RunningApp } from "./app";

// Saves what the window shows as e2e/.artifacts/<name>.png, for a person to look at.
export async function saveScreenshot(app: Pick<RunningApp, "driver">, name: string): Promise<string> {
  const folder = path.resolve(import.meta.dirname, "../.artifacts");
  mkdirSync(folder, { recursive: true });
  const file = path.join(folder, `${name}.png`);
  writeFileSync(file, Buffer.from(await app.driver.takeScreenshot(), "base64"));
  return file;
}
