import { type ChildProcess, execFileSync, spawn } from "node:child_process";
import path from "node:path";

import { displayEnvironment } from "./environment";
import { stop, waitFor } from "./processes";

export interface StatusItemView {
  label: string;
  title: string;
  iconName: string;
  iconThemePath: string;
  status: string;
  menu: { id: number; label: string; enabled: boolean }[];
}

// The desktop's status area, played by a small watcher of the test's own on its session bus
// (no status area host runs under Xvfb): items register with it, and it reads an item's label
// and menu and clicks its menu entries as a panel would.
export interface StatusArea {
  /** The registered items, as "<bus name><object path>". */
  items(): Promise<string[]>;
  show(item: string): Promise<StatusItemView>;
  /** Clicks the menu entry at this place in the menu. */
  click(item: string, index: number): Promise<void>;
  close(): Promise<void>;
}

export async function startStatusArea(): Promise<StatusArea> {
  const service: ChildProcess = spawn("/usr/bin/python3", [path.join(import.meta.dirname, "status_watcher.py")], {
    stdio: ["pipe", "pipe", "inherit"],
  });
  const answers: Record<string, unknown>[] = [];
  let pending = "";
  service.stdout?.on("data", (chunk: Buffer) => {
    pending += chunk.toString("utf8");
    const complete = pending.split("\n");
    pending = complete.pop() ?? "";
    answers.push(...complete.map((line) => JSON.parse(line) as Record<string, unknown>));
  });
  await waitFor("the status area stand-in to own its name", () => answers.some((answer) => answer.owned) || undefined);

  async function ask<T>(line: string, key: string): Promise<T> {
    const before = answers.length;
    service.stdin?.write(`${line}\n`);
    const answer = await waitFor(`the status area to answer ${line}`, () =>
      answers.slice(before).find((entry) => key in entry || "error" in entry),
    );
    if ("error" in answer) throw new Error(`status area: ${String(answer.error)}`);
    return (key === "label" ? answer : answer[key]) as T;
  }

  return {
    items: () => ask<string[]>("items", "items"),
    show: (item) => ask<StatusItemView>(`show ${item}`, "label"),
    async click(item, index) {
      await ask<number>(`click ${item} ${String(index)}`, "clicked");
    },
    async close() {
      service.stdin?.end();
      await stop(service);
    },
  };
}

export interface IconAsShown {
  size: string;
  file: string;
  width: number;
  height: number;
  /** The largest difference of one channel from the application icon's SVG drawn at that size; -1 when the sizes differ. */
  maxDifference: number;
}

/** How a GTK status area draws an item's icon at each size ("22", or "22@2" on a screen of scale 2). */
export function iconAsShown(themePath: string, iconName: string, sizes: readonly string[]): IconAsShown[] {
  const svg = path.resolve(import.meta.dirname, "../../resources/icon.svg");
  const output = execFileSync("/usr/bin/python3", [path.join(import.meta.dirname, "icon_pixels.py"), themePath, iconName, svg, ...sizes], {
    env: displayEnvironment(),
    encoding: "utf8",
  });
  return output
    .trim()
    .split("\n")
    .map((line) => JSON.parse(line) as IconAsShown);
}
