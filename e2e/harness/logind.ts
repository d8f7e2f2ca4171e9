import { type ChildProcess, spawn } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";

import { start, stop, waitFor } from "./processes";

// A system bus of the test's own (a plain message bus on a socket in a temporary folder) with
// logind played on it by a small stand-in: logind cannot run here without systemd. A program
// given `address` as DBUS_SYSTEM_BUS_ADDRESS finds its session there.
export interface LogindSession {
  address: string;
  /** Whether a program asked for its session. */
  asked(): boolean;
  /** Locks or unlocks the session and resolves with the moment the signals went out (epoch ms). */
  setLocked(locked: boolean): Promise<number>;
  close(): Promise<void>;
}

export async function startLogind(): Promise<LogindSession> {
  const folder = mkdtempSync(path.join(tmpdir(), "nubo-system-bus-"));
  const address = `unix:path=${path.join(folder, "bus")}`;
  const daemon = start("dbus-daemon", ["--session", "--nofork", "--nopidfile", `--address=${address}`]);
  const lines: string[] = [];
  let service: ChildProcess | undefined;
  const running = (): ChildProcess => {
    if (!service) throw new Error("the logind stand-in is not running");
    return service;
  };
  try {
    await waitFor("the test's system bus", () => existsSync(path.join(folder, "bus")) || undefined);
    service = spawn("/usr/bin/python3", [path.join(import.meta.dirname, "logind_session.py"), address], {
      stdio: ["pipe", "pipe", "inherit"],
    });
    let pending = "";
    service.stdout?.on("data", (chunk: Buffer) => {
      pending += chunk.toString("utf8");
      const complete = pending.split("\n");
      pending = complete.pop() ?? "";
      lines.push(...complete);
    });
    await waitFor("the logind stand-in to own its name", () => lines.includes("owned") || undefined);
  } catch (error) {
    await stop(service);
    await stop(daemon);
    throw error;
  }
  return {
    address,
    asked: () => lines.some((line) => line.startsWith("asked GetSession")),
    async setLocked(locked) {
      const before = lines.length;
      running().stdin?.write(locked ? "lock\n" : "unlock\n");
      const emitted = await waitFor("the logind stand-in to emit", () =>
        lines.slice(before).find((line) => line.startsWith("emitted ")),
      );
      return Number(emitted.split(" ")[1]);
    },
    async close() {
      running().stdin?.end();
      await stop(service);
      await stop(daemon);
      rmSync(folder, { recursive: true, force: true });
    },
  };
}
