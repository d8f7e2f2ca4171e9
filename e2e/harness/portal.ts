import { type ChildProcess, spawn } from "node:child_process";
import path from "node:path";

import { stop, waitFor } from "./processes";

// The desktop portal's Settings interface, played by a small service of the test's own on its
// session bus: it answers the current colour scheme and announces every change by the signal a
// real desktop sends. 0 no preference, 1 dark, 2 light.
export interface PortalSettings {
  answers(): string[];
  // Changes the desktop's preference and resolves with the moment the signal went out (epoch ms).
  setColorScheme(scheme: 0 | 1 | 2): Promise<number>;
  close(): Promise<void>;
}

export async function startPortalSettings(scheme: 0 | 1 | 2): Promise<PortalSettings> {
  const service: ChildProcess = spawn(
    "/usr/bin/python3",
    [path.join(import.meta.dirname, "portal_settings.py"), String(scheme)],
    {
      stdio: ["pipe", "pipe", "inherit"],
    },
  );
  const lines: string[] = [];
  let pending = "";
  service.stdout?.on("data", (chunk: Buffer) => {
    pending += chunk.toString("utf8");
    const complete = pending.split("\n");
    pending = complete.pop() ?? "";
    lines.push(...complete);
  });
  await waitFor("the portal stand-in to own its name", () => lines.includes("owned") || undefined);
  return {
    answers: () => lines.filter((line) => line.startsWith("answered ")),
    async setColorScheme(next) {
      const before = lines.length;
      service.stdin?.write(`${String(next)}\n`);
      const emitted = await waitFor("the portal stand-in to emit", () =>
        lines.slice(before).find((line) => line.startsWith("emitted ")),
      );
      return Number(emitted.split(" ")[1]);
    },
    async close() {
      service.stdin?.end();
      await stop(service);
    },
  };
}
