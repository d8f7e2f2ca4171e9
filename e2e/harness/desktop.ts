import { type ChildProcess, execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";

import { inject } from "vitest";

import type { WebElement } from "selenium-webdriver";

import { type RunningApp, type UserFolders, buildDir } from "./app";
import { start, stop, waitFor } from "./processes";

// A notification daemon on the test display and a bus monitor that writes down every Notify call.
export interface NotificationWatch {
  calls(): string;
  close(): Promise<void>;
}

export async function watchNotifications(folders: UserFolders): Promise<NotificationWatch> {
  const log = path.join(folders.root, "notify.log");
  const env = { ...process.env, DISPLAY: inject("display") };
  const daemon = start("dunst", [], { env });
  const monitor: ChildProcess = start(
    "dbus-monitor",
    ["--session", "interface='org.freedesktop.Notifications',member='Notify'"],
    { env, stdio: ["ignore", "pipe", "ignore"] },
  );
  let text = "";
  monitor.stdout?.on("data", (chunk: Buffer) => {
    text += chunk.toString("utf8");
    writeFileSync(log, text);
  });
  await waitFor("the notification daemon", () => {
    try {
      execFileSync("dbus-send", ["--session", "--print-reply", "--dest=org.freedesktop.Notifications",
        "/org/freedesktop/Notifications", "org.freedesktop.Notifications.GetServerInformation"], { stdio: "ignore" });
      return true;
    } catch {
      return undefined;
    }
  });
  return {
    calls: () => text,
    async close() {
      await stop(monitor);
      await stop(daemon);
    },
  };
}

// A stand-in for the user's browser, mail and phone programs: a desktop entry registered as
// their default handler that writes down every address it is asked to open.
export function installFakeLinkHandler(folders: UserFolders): { opened(): string[] } {
  const record = path.join(folders.root, "opened.txt");
  const script = path.join(folders.root, "fake-handler.sh");
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> "${record}"\n`, { mode: 0o755 });
  const applications = path.join(folders.data, "applications");
  mkdirSync(applications, { recursive: true });
  writeFileSync(
    path.join(applications, "nubo-test-handler.desktop"),
    [
      "[Desktop Entry]",
      "Type=Application",
      "Name=Test handler",
      `Exec=${script} %u`,
      "MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;x-scheme-handler/tel;",
      "NoDisplay=true",
      "",
    ].join("\n"),
  );
  writeFileSync(
    path.join(folders.config, "mimeapps.list"),
    ["[Default Applications]", ...["http", "https", "mailto", "tel"].map((s) => `x-scheme-handler/${s}=nubo-test-handler.desktop`), ""].join("\n"),
  );
  return {
    opened: () => {
      try {
        return readFileSync(record, "utf8").split("\n").filter(Boolean);
      } catch {
        return [];
      }
    },
  };
}

// Asks the program's window to close as the title bar's close button would.
export function sendCloseRequest(pid: number, title = "Nubo"): void {
  execFileSync(path.join(buildDir(), "nubo-send-close-request"), [title, String(pid)], {
    env: { ...process.env, DISPLAY: inject("display") },
  });
}

// The names of the top-level windows on the test display.
export function windowTitles(): string[] {
  const tree = execFileSync("xwininfo", ["-root", "-tree"], { env: { ...process.env, DISPLAY: inject("display") } }).toString();
  return [...tree.matchAll(/0x[0-9a-f]+ "([^"]*)"/g)].map((match) => match[1] ?? "");
}

// A real middle-button click at the element's centre. The window sits at the screen's origin
// (there is no window manager on the test display), so page coordinates are screen coordinates.
export async function middleClick(app: RunningApp, element: WebElement): Promise<void> {
  const rect = await element.getRect();
  const x = Math.round(rect.x + rect.width / 2);
  const y = Math.round(rect.y + rect.height / 2);
  execFileSync("xdotool", ["mousemove", String(x), String(y), "click", "2"], {
    env: { ...process.env, DISPLAY: inject("display") },
  });
  await app.driver.sleep(300);
}
