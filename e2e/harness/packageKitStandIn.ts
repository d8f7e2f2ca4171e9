import { type ChildProcess, spawn } from "node:child_process";
import path from "node:path";

import { stop, waitFor } from "./processes";

// A system bus of the test's own that a stand-in for the PackageKit daemon joins when asked.
// polkit authorises root for everything, so the real daemon never refuses a program run as root,
// as the tests are: the stand-in speaks PackageKit's interface to show the refusals, records
// every call, and installs with dpkg once told to let the installation through.
export type StandInRecord = { call: string; path: string; args: unknown[] } | { mode: string } | { owned: true } | { lost: true };

export interface PackageKitStandIn {
  /** For the program's environment: its system bus. */
  env: { DBUS_SYSTEM_BUS_ADDRESS: string };
  /** Puts the daemon on the bus; until then no package service answers there. */
  startDaemon(): Promise<void>;
  /** How the next installations end. */
  setMode(mode: "refuse" | "install"): Promise<void>;
  calls(): Extract<StandInRecord, { call: string }>[];
  close(): Promise<void>;
}

function lineReader(child: ChildProcess): string[] {
  const lines: string[] = [];
  let pending = "";
  child.stdout?.on("data", (chunk: Buffer) => {
    pending += chunk.toString("utf8");
    const complete = pending.split("\n");
    pending = complete.pop() ?? "";
    lines.push(...complete);
  });
  return lines;
}

export async function startPackageKitStandIn(): Promise<PackageKitStandIn> {
  const bus = spawn("dbus-daemon", ["--session", "--nofork", "--print-address"], { stdio: ["ignore", "pipe", "ignore"] });
  const busLines = lineReader(bus);
  const address = await waitFor("the test's system bus", () => busLines[0]);
  const env = { DBUS_SYSTEM_BUS_ADDRESS: address };
  let daemon: ChildProcess | undefined;
  let lines: string[] = [];
  const parsed = () => lines.map((line) => JSON.parse(line) as StandInRecord);
  return {
    env,
    async startDaemon() {
      daemon = spawn("/usr/bin/python3", [path.join(import.meta.dirname, "package_kit_stand_in.py")], {
        env: { ...process.env, ...env },
        stdio: ["pipe", "pipe", "inherit"],
      });
      lines = lineReader(daemon);
      await waitFor("the stand-in to own its name", () => parsed().some((record) => "owned" in record) || undefined);
    },
    async setMode(mode) {
      daemon?.stdin?.write(`${mode}\n`);
      await waitFor(`the stand-in to ${mode}`, () => parsed().some((record) => "mode" in record && record.mode === mode) || undefined);
    },
    calls: () => parsed().filter((record): record is Extract<StandInRecord, { call: string }> => "call" in record),
    async close() {
      daemon?.stdin?.end();
      await stop(daemon);
      await stop(bus);
    },
  };
}
