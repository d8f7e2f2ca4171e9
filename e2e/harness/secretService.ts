import { type ChildProcess, execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";

import { afterAll, beforeAll } from "vitest";

import { start, stop, waitFor } from "./processes";

// A real gnome-keyring-daemon on the run's session bus, unlocked with a test password, so the
// programs under test keep their sync secrets where a desktop keeps them.

function secretServiceRuns(): boolean {
  const answer = execFileSync(
    "gdbus",
    ["call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
      "--method", "org.freedesktop.DBus.NameHasOwner", "org.freedesktop.secrets"],
    { encoding: "utf8" },
  );
  return answer.includes("true");
}

/** Starts the keyring with its files under `folder`; answers a function that stops it. */
export async function startSecretService(folder: string): Promise<() => Promise<void>> {
  mkdirSync(path.join(folder, "keyring"), { recursive: true });
  const keyring: ChildProcess = start("gnome-keyring-daemon", ["--foreground", "--unlock", "--components=secrets"], {
    env: { ...process.env, XDG_DATA_HOME: path.join(folder, "keyring") },
    stdio: ["pipe", "ignore", "ignore"],
  });
  keyring.stdin?.end("test keyring password");
  await waitFor("the Secret Service", () => (secretServiceRuns() ? true : undefined));
  return () => stop(keyring);
}

/**
 * For a test file: a scratch folder of its own and a keyring in it, started before the file's
 * tests and stopped and removed after them. Answers the scratch folder.
 */
export function useSecretService(prefix: string): string {
  const scratch = mkdtempSync(path.join(os.tmpdir(), prefix));
  let stopIt: (() => Promise<void>) | undefined;
  beforeAll(async () => {
    stopIt = await startSecretService(scratch);
  });
  afterAll(async () => {
    await stopIt?.();
    rmSync(scratch, { recursive: true, force: true });
  });
  return scratch;
}
