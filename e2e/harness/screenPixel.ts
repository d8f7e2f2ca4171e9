import { type ChildProcess, spawn } from "node:child_process";
import path from "node:path";

import { displayEnvironment } from "./environment";
import { stop, waitFor } from "./processes";

export type Rgb = readonly [number, number, number];

export interface PixelChange {
  atMs: number;
  colour: Rgb;
}

// Watches what the X screen shows at one point, independent of the program: every colour the
// pixel takes, with the moment it was first seen.
export interface PixelWatch {
  changes(): PixelChange[];
  close(): Promise<void>;
}

export async function watchPixel(x: number, y: number): Promise<PixelWatch> {
  const watcher: ChildProcess = spawn(
    "/usr/bin/python3",
    [path.join(import.meta.dirname, "screen_pixel.py"), String(x), String(y)],
    {
      env: displayEnvironment(),
      stdio: ["pipe", "pipe", "inherit"],
    },
  );
  const lines: string[] = [];
  let pending = "";
  watcher.stdout?.on("data", (chunk: Buffer) => {
    pending += chunk.toString("utf8");
    const complete = pending.split("\n");
    pending = complete.pop() ?? "";
    lines.push(...complete);
  });
  await waitFor("the screen watcher", () => lines.includes("ready") || undefined);
  return {
    changes: () =>
      lines
        .filter((line) => line !== "ready")
        .map((line) => {
          const [atMs = 0, r = 0, g = 0, b = 0] = line.split(" ").map(Number);
          return { atMs, colour: [r, g, b] as const };
        }),
    async close() {
      watcher.stdin?.end();
      await stop(watcher);
    },
  };
}

// Colours match within a small tolerance: the screen holds what the engine rounded and dithered.
export function sameColour(a: Rgb, b: Rgb, tolerance = 3): boolean {
  return a.every((channel, i) => Math.abs(channel - (b[i] ?? 0)) <= tolerance);
}
