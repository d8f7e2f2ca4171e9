import { type ChildProcess, execFileSync, spawn } from "node:child_process";
import { mkdirSync } from "node:fs";
import path from "node:path";

import { displayEnvironment } from "./environment";
import { start, stop, waitFor } from "./processes";

// What a window says, read as assistive technology reads it: an accessibility bus of the
// test's own (AT-SPI's bus and its registry), which the program joins when its environment
// names the bus. It reaches a program the driver no longer controls, such as one an update
// restarted in place.
export interface AccessibilityBus {
  /** For the program's environment. */
  env: { AT_SPI_BUS_ADDRESS: string };
  /** Every name and text in the window of the process, one an entry. */
  windowTexts(pid: number): string[];
  /** The tree items of the window of the process, in order, as a screen reader announces them. */
  treeItems(pid: number): AccessibleTreeItem[];
  close(): Promise<void>;
}

/** A tree item as AT-SPI reports it; level, place and set size are texts as the bus carries them. */
export interface AccessibleTreeItem {
  name: string;
  level: string | null;
  posinset: string | null;
  setsize: string | null;
  expandable: boolean;
  expanded: boolean;
  selected: boolean;
}

export async function startAccessibilityBus(): Promise<AccessibilityBus> {
  const bus: ChildProcess = spawn("dbus-daemon", ["--config-file=/usr/share/defaults/at-spi2/accessibility.conf", "--nofork", "--print-address"], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  let printed = "";
  bus.stdout?.on("data", (chunk: Buffer) => {
    printed += chunk.toString("utf8");
  });
  const address = await waitFor("the accessibility bus", () => (printed.includes("\n") ? printed.slice(0, printed.indexOf("\n")) : undefined));
  const env = { AT_SPI_BUS_ADDRESS: address };
  const registry = start("/usr/libexec/at-spi2-registryd", ["--use-gnome-session=false"], { env: { ...displayEnvironment(), ...env } });
  return {
    env,
    windowTexts(pid) {
      return readAccessible(env, [String(pid)]);
    },
    treeItems(pid) {
      return readAccessible(env, [String(pid), "--tree-items"]).map((line) => JSON.parse(line) as AccessibleTreeItem);
    },
    async close() {
      await stop(registry);
      await stop(bus);
    },
  };
}

function readAccessible(env: AccessibilityBus["env"], args: string[]): string[] {
  const output = execFileSync("/usr/bin/python3", [path.join(import.meta.dirname, "accessible_texts.py"), ...args], {
    env: { ...displayEnvironment(), ...env },
    encoding: "utf8",
    timeout: 20_000,
  });
  return output.split("\n").filter((line) => line !== "");
}

/** Saves the whole X screen as e2e/.artifacts/<name>.png, for a person to look at. */
export function saveScreen(name: string): string {
  const folder = path.resolve(import.meta.dirname, "../.artifacts");
  mkdirSync(folder, { recursive: true });
  const file = path.join(folder, `${name}.png`);
  execFileSync("/usr/bin/python3", [path.join(import.meta.dirname, "screen_capture.py"), file], { env: displayEnvironment() });
  return file;
}
