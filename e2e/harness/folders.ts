import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";

export interface UserFolders {
  root: string;
  config: string;
  data: string;
  cache: string;
  runtime: string;
}

// Empty XDG folders for one test, so no run sees another's database or preferences.
export function newUserFolders(): UserFolders {
  const root = mkdtempSync(path.join(os.tmpdir(), "nubo-e2e-"));
  const folders = {
    root,
    config: path.join(root, "config"),
    data: path.join(root, "data"),
    cache: path.join(root, "cache"),
    runtime: path.join(root, "runtime"),
  };
  for (const folder of [folders.config, folders.data, folders.cache, folders.runtime]) {
    mkdirSync(folder, { recursive: true, mode: 0o700 });
  }
  return folders;
}

export function removeFolders(folders: UserFolders): void {
  rmSync(folders.root, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
}

/** Where a program started on the folders keeps its database. */
export function databaseFile(folders: UserFolders): string {
  return path.join(folders.config, "Nubo", "nubo.db");
}
