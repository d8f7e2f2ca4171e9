// The test display's windows, seen and handled from outside the program as a desktop would.
import { execFile, execFileSync } from "node:child_process";
import { promisify } from "node:util";
import path from "node:path";

import { buildDir, displayEnvironment } from "./environment";

export function xdotool(args: readonly string[]): string {
  return execFileSync("xdotool", args, { env: displayEnvironment(), encoding: "utf8" });
}

// Asks the program's window to close as the title bar's close button would.
export function sendCloseRequest(pid: number, title = "Nubo"): void {
  execFileSync(path.join(buildDir(), "nubo-send-close-request"), [title, String(pid)], { env: displayEnvironment() });
}

// The names of the top-level windows on the test display.
export function windowTitles(): string[] {
  const tree = execFileSync("xwininfo", ["-root", "-tree"], { env: displayEnvironment() }).toString();
  return [...tree.matchAll(/0x[0-9a-f]+ "([^"]*)"/g)].map((match) => match[1] ?? "");
}

/** Gives the program's window the X keyboard focus, as a click on it would, so its input method context is active. */
export function focusWindow(pid: number): void {
  const window = xdotool(["search", "--onlyvisible", "--pid", String(pid)]).trim().split("\n")[0] ?? "";
  xdotool(["windowfocus", "--sync", window]);
}

/** How many times anything was drawn to the test display over the seconds. */
export async function countFrames(seconds: number): Promise<number> {
  const { stdout } = await promisify(execFile)(path.join(buildDir(), "nubo-count-frames"), [String(seconds)], { env: displayEnvironment() });
  return Number(stdout.trim());
}
