import { type ChildProcess, execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import path from "node:path";

import { displayEnvironment } from "./environment";
import type { UserFolders } from "./folders";
import { start, stop, waitFor } from "./processes";

// A notification daemon on the test display and a bus monitor that writes down every Notify call.
export interface NotificationWatch {
  calls(): string;
  close(): Promise<void>;
}

export async function watchNotifications(folders: UserFolders): Promise<NotificationWatch> {
  const log = path.join(folders.root, "notify.log");
  const env = displayEnvironment();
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
