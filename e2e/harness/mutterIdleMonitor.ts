import { type ChildProcess, spawn } from "node:child_process";
import path from "node:path";

import { stop, waitFor } from "./processes";

// GNOME's idle monitor, played by a small service of the test's own on its session bus: it
// keeps the watches a program adds and fires them when the test says the user went idle or
// came back.
export interface MutterIdleMonitor {
  /** The thresholds of the idle watches added so far, in milliseconds. */
  watches(): number[];
  /** Fires the idle watches, or the user-active ones; resolves with the moment (epoch ms). */
  fire(kind: "idle" | "active"): Promise<number>;
  close(): Promise<void>;
}

export async function startMutterIdleMonitor(): Promise<MutterIdleMonitor> {
  const service: ChildProcess = spawn("/usr/bin/python3", [path.join(import.meta.dirname, "mutter_idle_monitor.py")], {
    stdio: ["pipe", "pipe", "inherit"],
  });
  const lines: string[] = [];
  let pending = "";
  service.stdout?.on("data", (chunk: Buffer) => {
    pending += chunk.toString("utf8");
    const complete = pending.split("\n");
    pending = complete.pop() ?? "";
    lines.push(...complete);
  });
  await waitFor("the idle monitor stand-in to own its name", () => lines.includes("owned") || undefined);
  return {
    watches: () => lines.filter((line) => line.startsWith("watch ")).map((line) => Number(line.split(" ")[1])),
    async fire(kind) {
      const before = lines.length;
      service.stdin?.write(`${kind}\n`);
      const fired = await waitFor("the idle monitor stand-in to fire", () =>
        lines.slice(before).find((line) => line.startsWith("fired ")),
      );
      return Number(fired.split(" ")[1]);
    },
    async close() {
      service.stdin?.end();
      await stop(service);
    },
  };
}
