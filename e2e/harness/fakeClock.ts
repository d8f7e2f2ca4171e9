import { writeFileSync } from "node:fs";
import path from "node:path";

import { buildDir } from "./environment";
import type { UserFolders } from "./folders";

const LIBRARY = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1";

function wrapper(folders: UserFolders, name: string, lines: string[]): string {
  const file = path.join(folders.root, name);
  writeFileSync(file, ["#!/bin/sh", ...lines, ""].join("\n"), { mode: 0o755 });
  return file;
}

// A program for launchApp that runs on a clock sped up by `speed`: the wall clock, the monotonic
// clock and the waits of the event loops alike. faketime's launcher shares one starting point
// among the program and the WebKit processes it starts, whose clocks must agree.
export function spedUpClock(folders: UserFolders, speed: number): string {
  return wrapper(folders, "nubo-sped-up.sh", [`exec faketime -f "+0 x${String(speed)}" "${path.join(buildDir(), "nubo-automation")}" "$@"`]);
}

export interface ShiftableClock {
  env: Record<string, string>;
  /** Puts the program's wall clock `offsetSeconds` ahead of the real one, within about a second. */
  shift(offsetSeconds: number): void;
}

// A wall clock that can jump while the monotonic clock, on which the web view's timers wait, runs
// on: what a machine resumed from a suspend shows the program. The program's processes inherit
// the preload, so WebKit's web process, where the timers run, reads the same clock.
export function shiftableClock(folders: UserFolders): ShiftableClock {
  const file = path.join(folders.root, "faketime");
  const shift = (offsetSeconds: number) => {
    writeFileSync(file, `+${String(offsetSeconds)}\n`);
  };
  shift(0);
  const program = wrapper(folders, "nubo-shifted.sh", [
    `export LD_PRELOAD=${LIBRARY}`,
    `export FAKETIME_TIMESTAMP_FILE=${file}`,
    "export FAKETIME_CACHE_DURATION=1",
    "export FAKETIME_DONT_FAKE_MONOTONIC=1",
    `exec "${path.join(buildDir(), "nubo-automation")}" "$@"`,
  ]);
  return { env: { NUBO_E2E_PROGRAM: program }, shift };
}
