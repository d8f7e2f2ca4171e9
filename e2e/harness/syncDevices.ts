// Real programs as sync devices, driven through the bridge the settings use: connecting them,
// writing rows as the list would, asking for passes, and comparing what they hold.
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import path from "node:path";

import { expect } from "vitest";

import { launchApp, type RunningApp } from "./app";
import { invokeInPage, select } from "./hostCalls";
import { inPage } from "./page";
import { waitFor } from "./processes";
import { waitForTaskList } from "./taskList";
import { WEBDAV_PASSWORD, type WebDavServer } from "./webdavServers";

/** Where devices sync to: the `connect` arguments and what the program needs to reach it. */
export interface Place {
  args: Record<string, string>;
  env: Record<string, string>;
  /** Requests the place's server has answered so far; a folder has no server. */
  requests?: () => number;
}

export const folderPlace = (folder: string, passphrase: string): Place => ({
  args: { kind: "folder", location: folder, passphrase },
  env: {},
});

export const webDavPlace = (server: WebDavServer, passphrase: string, password = WEBDAV_PASSWORD): Place => ({
  args: { kind: "webdav", location: server.url, user: server.user, password, passphrase },
  env: { NUBO_TEST_UPDATE_CA_FILE: server.caFile },
  requests: () => server.requests(),
});

export interface SyncAnswer {
  ok: boolean;
  value?: Record<string, unknown>;
  error?: string;
  /** The host's name for why it refused, as the section chooses its words by. */
  reason?: string;
}

/** One operation of the host's `sync` service, answered or refused. */
export async function trySync(app: RunningApp, operation: string, args: Record<string, unknown> = {}): Promise<SyncAnswer> {
  return inPage(
    app.driver,
    ({ host }, operation: string, args: Record<string, unknown>) =>
      host.invoke("sync", operation, args).then(
        (value) => ({ ok: true, value: value as Record<string, unknown> }),
        (error: unknown) => ({ ok: false, error: (error as Error).message, reason: (error as { reason?: string }).reason }),
      ),
    operation,
    args,
  );
}

export async function callSync(app: RunningApp, operation: string, args: Record<string, unknown> = {}): Promise<Record<string, unknown>> {
  const answer = await trySync(app, operation, args);
  if (!answer.ok) throw new Error(`sync.${operation}: ${answer.error ?? ""}`);
  return answer.value ?? {};
}

/** A statement on the program's database through the page's SQL service, as the list writes. */
export async function execute(app: RunningApp, query: string): Promise<void> {
  const answer = await invokeInPage(app.driver, "storage", "execute", { db: "sqlite:nubo.db", query, values: [] });
  if (!answer.ok) throw new Error(answer.error);
}

export const taskRows = (app: RunningApp) => select(app.driver, "SELECT id, parent_id, position, title, today FROM tasks ORDER BY id");

export const hasTask = async (app: RunningApp, id: string) => (await select(app.driver, "SELECT 1 FROM tasks WHERE id = ?", [id])).length > 0;

/** `count` new top-level tasks "<prefix>-0001"... in one statement, titled "<title> n". */
export const insertTasks = (app: RunningApp, prefix: string, count: number, title = prefix) =>
  execute(app, `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${String(count)})
    INSERT INTO tasks (id, parent_id, position, title) SELECT '${prefix}-' || printf('%05d', i), NULL, '${prefix}' || printf('%05d', i), '${title} ' || i FROM n`);

/**
 * Starts a program: a new one starts empty and either starts the sync at the place ("create",
 * the first device there) or joins the sync already there ("join"); one started on the folders
 * of an earlier one picks up where that one was.
 */
export async function startDevice(place: Place, how: "create" | "join" | RunningApp["folders"]): Promise<RunningApp> {
  const folders = typeof how === "string" ? undefined : how;
  const app = await launchApp({ env: place.env, ...(folders ? { folders } : {}) });
  await waitForTaskList(app);
  if (!folders) {
    // Every new list starts with the same sample tasks; here each device starts empty.
    await execute(app, "DELETE FROM tasks");
    const status = await callSync(app, "connect", { ...place.args, ...(how === "create" ? { create: true } : {}) });
    expect(status.connected).toBe(true);
  }
  return app;
}

/** Three new devices at the place: the first starts the sync there, the others join it. */
export const startThreeDevices = async (place: Place): Promise<[RunningApp, RunningApp, RunningApp]> => [
  await startDevice(place, "create"),
  await startDevice(place, "join"),
  await startDevice(place, "join"),
];

/** Asks for passes on `app` until the task is there; answers the milliseconds since `since`. */
export async function waitForTask(app: RunningApp, id: string, since: number): Promise<number> {
  return waitFor(`task ${id}`, async () => {
    await callSync(app, "syncNow");
    return (await hasTask(app, id)) ? Date.now() - since : undefined;
  }, 60_000);
}

/**
 * Waits, asking for nothing, until the task is there: the device's own passes bring it. Answers
 * the milliseconds since `since`.
 */
export async function arrivalOf(app: RunningApp, id: string, since: number, timeout = 90_000): Promise<number> {
  return waitFor(`task ${id} without sync now`, async () => ((await hasTask(app, id)) ? Date.now() - since : undefined), timeout);
}

/** Two rounds of passes on every device, then the same rows everywhere, none twice. */
export async function allTheSame(apps: readonly [RunningApp, ...RunningApp[]]): Promise<void> {
  for (let round = 0; round < 2; round++) for (const app of apps) await callSync(app, "syncNow");
  const first = await taskRows(apps[0]);
  expect(new Set(first.map((row) => row.title)).size).toBe(first.length);
  for (const app of apps.slice(1)) expect(await taskRows(app)).toEqual(first);
}

export const syncSettingsFile = (app: RunningApp) => path.join(app.folders.config, "Nubo", "sync.json");

export const hasSyncSettings = (app: RunningApp) => existsSync(syncSettingsFile(app));

const secrets = (args: string[]) =>
  execFileSync("gdbus", ["call", "--session", "--dest", "org.freedesktop.secrets", ...args], { encoding: "utf8" });

/**
 * The keyring's items for a place's account of a kind ("passphrase" or "webdav-password"), each
 * with the time it was last written, so a test can tell an item kept from one replaced.
 */
export function keyringItems(kind: "passphrase" | "webdav-password", place: Place): { item: string; modified: string }[] {
  const { location = "", user } = place.args;
  const account = user ? `${user}@${location}` : location;
  const found = secrets(["--object-path", "/org/freedesktop/secrets", "--method", "org.freedesktop.Secret.Service.SearchItems",
    JSON.stringify({ kind, account }).replaceAll('"', "'")]);
  return [...found.matchAll(/'(\/org\/freedesktop\/secrets\/[^']+)'/g)].map(([, item = ""]) => ({
    item,
    modified: secrets(["--object-path", item, "--method", "org.freedesktop.DBus.Properties.Get", "org.freedesktop.Secret.Item", "Modified"]).trim(),
  }));
}
