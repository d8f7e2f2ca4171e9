// What the program wrote to its standard output and error, the page's console among it (the
// automation build echoes the console there), over every launch in the app's folders.
import { readdirSync, readFileSync } from "node:fs";
import path from "node:path";

import type { RunningApp } from "./app";
import { waitFor } from "./processes";

export function programLog(app: RunningApp): string {
  return readdirSync(app.folders.root)
    .filter((name) => name.startsWith("exit-") && name.endsWith(".log"))
    .sort()
    .map((name) => readFileSync(path.join(app.folders.root, name), "utf8"))
    .join("");
}

// The output reaches the file when the page's process writes it out, a little after the page
// has moved on: these wait for it.

export async function waitForLog(app: RunningApp, text: string, timeoutMs = 20_000): Promise<string> {
  return waitFor(`"${text}" in the program's output`, () => {
    const log = programLog(app);
    return log.includes(text) ? log : undefined;
  }, timeoutMs);
}

/** The first line of the output that holds the text. */
export function waitForLogLine(app: RunningApp, text: string): Promise<string> {
  return waitFor(`the console line ${text}`, () => programLog(app).split("\n").find((line) => line.includes(text)));
}
