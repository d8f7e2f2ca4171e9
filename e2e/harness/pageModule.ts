import path from "node:path";

import type { WebDriver } from "selenium-webdriver";
import { build } from "vite";

// Loads one of the UI's own modules into the running page as the global `name`, built from the
// source tree just as the page's bundle is, so a test can call code the page holds only inside
// its bundle (alerts, say) against the real host.
export async function loadModuleIntoPage(driver: WebDriver, source: string, name: string): Promise<void> {
  const result = await build({
    configFile: false,
    logLevel: "silent",
    root: path.resolve(import.meta.dirname, "../.."),
    build: {
      write: false,
      minify: false,
      lib: { entry: path.resolve(import.meta.dirname, "../..", source), formats: ["iife"], name },
    },
  });
  const outputs = Array.isArray(result) ? result : [result];
  const chunk = outputs
    .flatMap((output) => ("output" in output ? output.output : []))
    .find((item) => item.type === "chunk");
  if (!chunk) throw new Error(`no code was built from ${source}`);
  await driver.executeScript(`${chunk.code}\nwindow[${JSON.stringify(name)}] = ${name};`);
}
