import { type ChildProcess, spawnSync } from "node:child_process";
import { existsSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";

import { start, stop, waitFor } from "./processes";

// The desktop's package system for real: a system bus of the test's own with polkit and
// Debian's PackageKit daemon (apt backend) on it. packagekitd only ever looks for the system
// bus at its standard address, so the bus listens there; that needs root and a machine where
// no other system bus runs, which CI containers are.
export const systemBusSocket = "/run/dbus/system_bus_socket";

export function canRunPackageKit(): boolean {
  return process.getuid?.() === 0 && !existsSync(systemBusSocket) && existsSync("/usr/libexec/packagekitd");
}

export interface PackageKit {
  close(): Promise<void>;
}

// Debian's system bus configuration, with its includes made absolute (the copy lives
// elsewhere), run as root without a pid file.
function busConfig(folder: string): string {
  const file = path.join(folder, "system-bus.conf");
  const text = readFileSync("/usr/share/dbus-1/system.conf", "utf8")
    .replace("<includedir>system.d</includedir>", "<includedir>/usr/share/dbus-1/system.d</includedir>")
    .replace(/<user>[^<]*<\/user>/, "")
    .replace(/<pidfile>[^<]*<\/pidfile>/, "");
  writeFileSync(file, text);
  return file;
}

function busHasName(name: string): boolean {
  const names = spawnSync("gdbus", ["call", "--system", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
    "--method", "org.freedesktop.DBus.ListNames"], { encoding: "utf8" }).stdout;
  return names.includes(`'${name}'`);
}

export async function startPackageKit(folder: string): Promise<PackageKit> {
  const children: ChildProcess[] = [];
  children.push(start("dbus-daemon", ["--config-file", busConfig(folder), "--nofork"]));
  await waitFor("the system bus", () => existsSync(systemBusSocket) || undefined);
  children.push(start("/usr/lib/polkit-1/polkitd", ["--no-debug"]));
  await waitFor("polkit on the system bus", () => busHasName("org.freedesktop.PolicyKit1") || undefined);
  children.push(start("/usr/libexec/packagekitd", []));
  await waitFor("PackageKit on the system bus", () => busHasName("org.freedesktop.PackageKit") || undefined, 30_000);
  return {
    async close() {
      for (const child of children.reverse()) await stop(child);
      rmSync(systemBusSocket, { force: true });
    },
  };
}
