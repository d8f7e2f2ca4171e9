import { closeSync, openSync, readFileSync, readSync, readdirSync } from "node:fs";

const ticksPerSecond = 100; // USER_HZ on Linux

function bootTimeMs(): number {
  const line = readFileSync("/proc/stat", "utf8").split("\n").find((l) => l.startsWith("btime "));
  return Number(line?.split(" ")[1]) * 1000;
}

function statFields(pid: number): string[] {
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  // The command name may hold spaces; fields after it start behind the closing parenthesis.
  return stat.slice(stat.lastIndexOf(")") + 2).split(" ");
}

// When the process started, in milliseconds since the epoch (to the kernel's 10 ms tick).
export function processStartMs(pid: number): number {
  const startTicks = Number(statFields(pid)[19]);
  return bootTimeMs() + (startTicks / ticksPerSecond) * 1000;
}

// The process and every process below it (WebKit's web, network and GPU processes).
export function processTree(pid: number): number[] {
  const children = new Map<number, number[]>();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const parent = Number(statFields(Number(entry))[1]);
      children.set(parent, [...(children.get(parent) ?? []), Number(entry)]);
    } catch {
      // ended meanwhile
    }
  }
  const tree = [pid];
  for (let i = 0; i < tree.length; i++) tree.push(...(children.get(tree[i] ?? -1) ?? []));
  return tree;
}

// Every process whose environment holds the entry: a program's helpers inherit its environment,
// so this finds them even after the program itself has ended and they were handed to init.
export function processesWithEnvironment(entry: string): number[] {
  const found: number[] = [];
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      if (readFileSync(`/proc/${name}/environ`, "latin1").split("\0").includes(entry)) found.push(Number(name));
    } catch {
      // ended meanwhile, or not ours to read
    }
  }
  return found;
}

// Proportional set size of the whole tree in KiB: shared pages are split between sharers.
export function pssKiB(pid: number): number {
  let total = 0;
  for (const member of processTree(pid)) {
    try {
      const rollup = readFileSync(`/proc/${member}/smaps_rollup`, "utf8");
      total += Number(/^Pss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0);
    } catch {
      // ended meanwhile
    }
  }
  return total;
}

const pageKiB = 4;
const pagesPerRead = 65_536;

// The frame numbers of the process's resident pages, each once, from /proc/<pid>/pagemap: only
// the ranges smaps shows resident are read (the web process reserves tens of gigabytes).
// Without root the kernel hides frame numbers: answers null then.
function residentFrames(pid: number): Set<number> | null {
  const frames = new Set<number>();
  const ranges: [number, number][] = [];
  let range: [number, number] | null = null;
  for (const line of readFileSync(`/proc/${pid}/smaps`, "utf8").split("\n")) {
    const header = /^([0-9a-f]+)-([0-9a-f]+) /.exec(line);
    if (header) range = [parseInt(header[1] ?? "0", 16) / 4096, parseInt(header[2] ?? "0", 16) / 4096];
    else if (range && /^Rss:\s+[1-9]/.test(line)) ranges.push(range);
  }
  const pagemap = openSync(`/proc/${pid}/pagemap`, "r");
  let hidden = true;
  try {
    const buffer = Buffer.alloc(pagesPerRead * 8);
    for (const [first, end] of ranges) {
      for (let page = first; page < end; page += pagesPerRead) {
        const count = Math.min(pagesPerRead, end - page);
        let read = 0;
        try {
          read = readSync(pagemap, buffer, 0, count * 8, page * 8);
        } catch {
          break; // a range the kernel will not describe ([vsyscall])
        }
        for (let offset = 0; offset + 8 <= read; offset += 8) {
          const high = buffer.readUInt32LE(offset + 4);
          if (!(high & 0x80000000)) continue; // not present
          const frame = (high & 0x7fffff) * 2 ** 32 + buffer.readUInt32LE(offset);
          if (frame !== 0) hidden = false;
          frames.add(frame);
        }
      }
    }
  } finally {
    closeSync(pagemap);
  }
  return hidden ? null : frames;
}

// Proportional set size of the tree in KiB as if it ran alone: a page is split only among the
// tree's own processes, so a page it shares with a program outside it (another WebKit
// program's libraries, the X server's Mesa) counts in full. Plain PSS swings by tens of
// megabytes with whatever else runs on the machine; this does not. Null without root.
export function alonePssKiB(pid: number): number | null {
  const framesOf: Set<number>[] = [];
  for (const member of processTree(pid)) {
    try {
      const frames = residentFrames(member);
      if (!frames) return null;
      framesOf.push(frames);
    } catch {
      // ended meanwhile
    }
  }
  const sharers = new Map<number, number>();
  for (const frames of framesOf) for (const frame of frames) sharers.set(frame, (sharers.get(frame) ?? 0) + 1);
  let total = 0;
  for (const frames of framesOf) for (const frame of frames) total += pageKiB / (sharers.get(frame) ?? 1);
  return total;
}

export function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? (sorted[middle] ?? 0) : ((sorted[middle - 1] ?? 0) + (sorted[middle] ?? 0)) / 2;
}
