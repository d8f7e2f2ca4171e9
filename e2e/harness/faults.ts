// Helpers for the fault tests: the page's stores, the program's own output, killing it hard.
import { existsSync, readdirSync, readFileSync } from "node:fs";
import path from "node:path";

import { type RunningApp } from "./app";
import { waitFor } from "./processes";
import { processTree } from "./processStats";

// Runs an async body in the page; a throw comes back as {thrown}.
export async function inPage<T>(app: RunningApp, body: string, ...args: unknown[]): Promise<T> {
  const result = await app.driver.executeAsyncScript<T | { thrown: string }>(
    `const done = arguments[arguments.length - 1];
     (async (...args) => { ${body} })(...Array.from(arguments).slice(0, -1)).then(done, (e) => done({ thrown: String(e && e.stack || e) }));`,
    ...args,
  );
  if (result !== null && typeof result === "object" && "thrown" in result) throw new Error(`in the page: ${result.thrown}`);
  return result;
}

// What the program wrote to its standard output and error (the page's console among it), over
// every launch in the folders.
export function programLog(app: RunningApp): string {
  return readdirSync(app.folders.root)
    .filter((name) => name.startsWith("exit-") && name.endsWith(".log"))
    .sort()
    .map((name) => readFileSync(path.join(app.folders.root, name), "utf8"))
    .join("");
}

export async function waitForLog(app: RunningApp, text: string, timeoutMs = 20_000): Promise<string> {
  return waitFor(`"${text}" in the program's output`, () => {
    const log = programLog(app);
    return log.includes(text) ? log : undefined;
  }, timeoutMs);
}

// Kills the program and every process below it at once, as a crash or a power cut of the
// session would, without giving any of them a chance to finish a write.
// Returns once they are gone, so that nothing of them (the name on the session bus among it)
// is left for a restart to meet.
export async function killWholeProgram(app: RunningApp): Promise<void> {
  const members = processTree(app.pid);
  for (const member of members) {
    try {
      process.kill(member, "SIGKILL");
    } catch {
      // already ended
    }
  }
  await waitFor("the killed processes to be gone", () => (members.every((member) => !existsSync(`/proc/${member}`)) ? true : undefined));
}

export function databaseFile(app: RunningApp): string {
  return path.join(app.folders.config, "Nubo", "nubo.db");
}
