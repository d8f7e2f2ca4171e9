import { invoke } from "../bridge/client";

/** A backup of the database, as the host lists it. */
export interface BackupEntry {
  name: string;
  /** The local day it was made, YYYY-MM-DD. */
  day: string;
  /** Whether it is the database a restore replaced, rather than a daily backup. */
  replaced: boolean;
  /** How many tasks it holds; null when it cannot be read. */
  tasks: number | null;
}

/** The host's backups of the database, newest first. */
export function listBackups(): Promise<BackupEntry[]> {
  return invoke<BackupEntry[]>("backups", "list", {});
}

/** Makes the database hold what the named backup holds; the database it replaces becomes a backup. */
export async function restoreBackup(name: string): Promise<void> {
  await invoke("backups", "restore", { name });
}

/** Keeps the database as it is now as a backup of its own, before something replaces its rows. */
export async function keepCurrentDatabase(): Promise<void> {
  await invoke("backups", "keepCurrent", {});
}
