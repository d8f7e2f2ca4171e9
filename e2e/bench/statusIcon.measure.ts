import { type ChildProcess, execFileSync, spawn } from "node:child_process";
import { readFileSync } from "node:fs";

import { afterEach, it } from "vitest";

import { type RunningApp, launchApp, quitLaunchedApps } from "../harness/app";
import { inPage } from "../harness/page";
import { stop, waitFor } from "../harness/processes";
import { type StatusArea, startStatusArea } from "../harness/statusArea";

afterEach(quitLaunchedApps);

const SECONDS = 30;

// CPU time of one process in clock ticks (user + system), from /proc.
function cpuTicks(pid: number): number {
  const stat = readFileSync(`/proc/${String(pid)}/stat`, "utf8");
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  return Number(fields[11]) + Number(fields[12]);
}

function busCall(method: string, ...args: string[]): string {
  return execFileSync(
    "gdbus",
    ["call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus", "--method", `org.freedesktop.DBus.${method}`, ...args],
    { encoding: "utf8" },
  );
}

// The unique names the program's own process holds on the session bus.
function busNamesOf(pid: number): string[] {
  const names = [...busCall("ListNames").matchAll(/'(:[\d.]+)'/g)].map((match) => match[1] ?? "");
  return names.filter((name) => {
    try {
      return busCall("GetConnectionUnixProcessID", name).includes(`(uint32 ${String(pid)},)`);
    } catch {
      return false;
    }
  });
}

// Every message on the session bus, one line each, from dbus-monitor's profile output.
function monitorBus(): { lines: string[]; monitor: ChildProcess } {
  const monitor = spawn("dbus-monitor", ["--session", "--profile"], { stdio: ["ignore", "pipe", "ignore"] });
  const lines: string[] = [];
  let pending = "";
  monitor.stdout.on("data", (chunk: Buffer) => {
    pending += chunk.toString("utf8");
    const complete = pending.split("\n");
    pending = complete.pop() ?? "";
    lines.push(...complete);
  });
  return { lines, monitor };
}

// The program's CPU (its own process: the icon lives there) and the D-Bus messages it sends or
// receives, per minute, over SECONDS while the task run counts.
async function costWhileCounting(
  app: RunningApp,
): Promise<{ cpuPercent: number; messagesPerMinute: number; members: Record<string, number> }> {
  await inPage(app.driver, ({ stores }) => {
    stores.taskTimerStore.start({ title: "計測" });
  });
  await new Promise((resolve) => setTimeout(resolve, 2000));
  const names = new Set(busNamesOf(app.pid));
  const { lines, monitor } = monitorBus();
  await new Promise((resolve) => setTimeout(resolve, 500));
  const before = cpuTicks(app.pid);
  const first = lines.length;
  await new Promise((resolve) => setTimeout(resolve, SECONDS * 1000));
  const ticks = cpuTicks(app.pid) - before;
  const seen = lines.slice(first);
  await stop(monitor);
  // Profile lines: type, time, serial, sender, destination, path, interface, member.
  const ours = seen.filter((line) => {
    const [, , , sender, destination] = line.split("\t");
    return names.has(sender ?? "") || names.has(destination ?? "");
  });
  const members: Record<string, number> = {};
  for (const line of ours) {
    const member = line.split("\t")[7] ?? "";
    members[member] = (members[member] ?? 0) + 1;
  }
  return { cpuPercent: (ticks / 100 / SECONDS) * 100, messagesPerMinute: (ours.length / SECONDS) * 60, members };
}

it("prints the CPU and the D-Bus messages per minute the status icon costs while the task run counts", async () => {
  const without = await costWhileCounting(await launchApp());
  await quitLaunchedApps();

  let area: StatusArea | undefined;
  try {
    area = await startStatusArea();
    const app = await launchApp();
    const shown = area;
    await waitFor("the item to register", async () => ((await shown.items()).length > 0 ? true : undefined));
    const withIcon = await costWhileCounting(app);
    console.log(`the task run counting, ${String(SECONDS)} s each, the program's own process`);
    console.table([
      { "status area": "none (the icon is not shown)", "CPU (% of a core)": without.cpuPercent.toFixed(2), "D-Bus messages per minute": without.messagesPerMinute.toFixed(0) },
      { "status area": "a watcher shows the icon", "CPU (% of a core)": withIcon.cpuPercent.toFixed(2), "D-Bus messages per minute": withIcon.messagesPerMinute.toFixed(0) },
    ]);
    console.log("messages by member, without and with the status area:", without.members, withIcon.members);
  } finally {
    await area?.close();
  }
});
