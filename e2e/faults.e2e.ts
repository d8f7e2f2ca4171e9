// Faults met by the real program in its real window on real files: a hard kill while the user
// types, a database locked by another process, damaged files, and a second start.
import { type ChildProcess, execFileSync, spawn } from "node:child_process";
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { isDeepStrictEqual } from "node:util";

import BetterSqlite3 from "better-sqlite3";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";

import { killWholeProgram, launchApp, quitLaunchedApps, type RunningApp } from "./harness/app";
import { buildDir, testEnvironment } from "./harness/environment";
import { databaseFile, newUserFolders, removeFolders, type UserFolders } from "./harness/folders";
import { inPage, type Page } from "./harness/page";
import { waitFor } from "./harness/processes";
import { programLog, waitForLog } from "./harness/programOutput";
import { saveScreenshot } from "./harness/screenshot";
import { waitForTaskList } from "./harness/taskList";
import { missingChanges, startTyping, stopTyping, typingRecord } from "./harness/typing";

afterEach(quitLaunchedApps);

interface Row {
  id: string;
  parent_id: string | null;
  position: string;
  title: string;
}

function storedRows(file: string): Row[] {
  const db = new BetterSqlite3(file, { readonly: true });
  try {
    return db.prepare("SELECT id, parent_id, position, title FROM tasks ORDER BY id").all() as Row[];
  } finally {
    db.close();
  }
}

function integrity(file: string): string {
  const db = new BetterSqlite3(file, { readonly: true });
  try {
    return (db.pragma("integrity_check") as { integrity_check: string }[]).map((r) => r.integrity_check).join("\n");
  } finally {
    db.close();
  }
}

async function storeRows(app: RunningApp): Promise<Row[]> {
  return inPage(app.driver, ({ stores }) =>
    stores.taskStore
      .getState()
      .taskList.map(({ id, parent_id, position, title }) => ({ id, parent_id, position, title }))
      .sort((a, b) => (a.id < b.id ? -1 : 1)),
  );
}

describe("a hard kill of the whole program while the user types", () => {
  it("loses no acknowledged title and nothing typed more than half a second before, and leaves a sound file", async () => {
    const app = await launchApp();
    await startTyping(app, { keyIntervalMs: 25, restructure: false });
    await app.driver.sleep(4_000);
    const record = await typingRecord(app);
    const killedAt = Date.now();
    await killWholeProgram(app);
    expect(record.changes.length).toBeGreaterThan(40);
    // Acknowledged means written: no write had failed.
    expect(programLog(app)).not.toContain("Failed to sync");

    const restarted = await launchApp({ folders: app.folders });
    await waitForTaskList(restarted);
    const shown = new Map((await storeRows(restarted)).map((row) => [row.id, row.title]));
    const file = databaseFile(restarted.folders);
    expect(integrity(file)).toBe("ok");
    expect(missingChanges(record.changes.slice(0, record.acknowledged), shown)).toEqual([]);
    expect(missingChanges(record.changes.filter((change) => change.at < killedAt - 500), shown)).toEqual([]);
    expect(new Map(storedRows(file).map((row) => [row.id, row.title]))).toEqual(shown);
    console.log(
      `hard kill: ${record.changes.length} changes typed, ${record.acknowledged} acknowledged; ` +
        `${record.changes.filter((change) => !missingChanges([change], shown).length).length} found after the restart`,
    );
  });
});

describe("a database whose write lock another process holds for 10 s", () => {
  it("gets every change after the release, in order and without duplicate rows", async () => {
    const app = await launchApp();
    await startTyping(app, { keyIntervalMs: 40, restructure: true });
    await app.driver.sleep(1_500);

    const holder: ChildProcess = spawn(
      process.execPath,
      [
        "-e",
        `const db = new (require("better-sqlite3"))(process.argv[1], { timeout: 10000 });
         db.exec("BEGIN IMMEDIATE");
         console.log("locked");
         Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 10000);
         db.exec("COMMIT");
         console.log("released");`,
        databaseFile(app.folders),
      ],
      { stdio: ["ignore", "pipe", "inherit"], cwd: path.resolve(import.meta.dirname, "..") },
    );
    let holderOutput = "";
    holder.stdout?.on("data", (chunk: Buffer) => (holderOutput += chunk.toString()));
    const holderEnded = new Promise<number | null>((resolve) => holder.once("exit", resolve));
    await waitFor("the lock", () => holderOutput.includes("locked") || undefined);
    const lockedAt = Date.now();
    expect(await holderEnded).toBe(0);
    const releasedAt = Date.now();
    expect(holderOutput).toContain("released");
    await app.driver.sleep(2_000);
    const record = await stopTyping(app);

    // The lock did hold the writes back: the sync met it and waited.
    expect(programLog(app)).toMatch(/Failed to sync task list to DB: .*database is locked/);
    const duringLock = record.changes.filter((change) => change.at > lockedAt && change.at < releasedAt);
    expect(duringLock.length).toBeGreaterThan(50);

    const file = databaseFile(app.folders);
    const expected = await storeRows(app);
    // Member order does not survive the way out of the page, so rows are compared as values.
    const rows = await waitFor("the database to catch up", () => {
      const stored = storedRows(file);
      return isDeepStrictEqual(stored, expected) ? stored : undefined;
    }, 45_000);
    expect(new Set(rows.map((row) => row.id)).size).toBe(rows.length);
    // The last title typed into each row is the one stored: no older write landed after a newer one.
    const lastTyped = new Map(record.changes.map((change) => [change.id, change.title]));
    const stored = new Map(rows.map((row) => [row.id, row.title]));
    for (const [id, title] of lastTyped) expect(stored.get(id)).toBe(title);
    expect(integrity(file)).toBe("ok");
    console.log(
      `lock: ${record.changes.length} changes, ${duringLock.length} while locked for ${releasedAt - lockedAt} ms; ${rows.length} rows stored`,
    );
  });
});

describe("a database file the program cannot use", () => {
  // A database as this build leaves it, made once by the program itself and kept outside the
  // folders of any launch (those go when their test ends).
  let template: UserFolders;
  let templateFile: string;
  beforeAll(async () => {
    const app = await launchApp();
    await waitForTaskList(app);
    await app.quit();
    template = newUserFolders();
    templateFile = path.join(template.root, "nubo.db");
    const db = new BetterSqlite3(databaseFile(app.folders));
    await db.backup(templateFile);
    db.close();
  });
  afterAll(() => {
    removeFolders(template);
  });

  function fromTemplate(folders: UserFolders, change?: (db: BetterSqlite3.Database, file: string) => void): void {
    const file = databaseFile(folders);
    mkdirSync(path.dirname(file), { recursive: true });
    copyFileSync(templateFile, file);
    if (!change) return;
    const db = new BetterSqlite3(file);
    change(db, file);
    db.pragma("wal_checkpoint(TRUNCATE)");
    db.close();
  }

  const cases: [name: string, prepare: (folders: UserFolders) => void, why: string][] = [
    [
      "a file that is not a database",
      (folders) => {
        mkdirSync(path.dirname(databaseFile(folders)), { recursive: true });
        writeFileSync(databaseFile(folders), "これはデータベースではありません\n".repeat(200));
      },
      "file is not a database",
    ],
    [
      "a database whose task table is damaged",
      (folders) => {
        fromTemplate(folders);
        const file = databaseFile(folders);
        const db = new BetterSqlite3(file, { readonly: true });
        const pageSize = db.pragma("page_size", { simple: true }) as number;
        const { rootpage } = db.prepare("SELECT rootpage FROM sqlite_schema WHERE name = 'tasks'").get() as { rootpage: number };
        db.close();
        const bytes = readFileSync(file);
        bytes.fill(0xa5, (rootpage - 1) * pageSize, rootpage * pageSize);
        writeFileSync(file, bytes);
      },
      "database disk image is malformed",
    ],
    [
      "a database from a newer build, with a migration this build does not know",
      (folders) => {
        fromTemplate(folders, (db) => {
          db.prepare(
            "INSERT INTO _nubo_migrations (version, description, success, checksum, execution_time) VALUES (6, 'from a newer build', 1, x'00', 1)",
          ).run();
        });
      },
      "migration 6 was previously applied but is missing in the resolved migrations",
    ],
  ];

  it.each(cases)("%s: the window opens with an empty list, the console says why, the file stays as it was", async (name, prepare, why) => {
    const folders = newUserFolders();
    prepare(folders);
    const file = databaseFile(folders);
    const before = readFileSync(file);

    const app = await launchApp({ folders });
    const log = await waitForLog(app, 'CONSOLE ERROR Start-up action "fetchAll" failed:');
    expect(log).toContain(why);
    console.log(log.split("\n").find((line) => line.includes("fetchAll")));
    expect(await storeRows(app)).toEqual([]);
    expect(await inPage(app.driver, () => document.getElementById("root")?.childElementCount ?? 0)).toBeGreaterThan(0);
    await saveScreenshot(app, `faults-${name.split(" ").slice(0, 4).join("-")}`);
    await app.quit();
    expect(readFileSync(file).equals(before)).toBe(true);
  });
});

// Writes preference documents where the web view keeps localStorage, before the program starts:
// a table of texts stored as UTF-16.
function seedPreferences(folders: UserFolders, documents: Record<string, string>): void {
  const folder = path.join(folders.data, "Nubo", "localstorage");
  mkdirSync(folder, { recursive: true });
  const db = new BetterSqlite3(path.join(folder, "nubo_localhost_0.localstorage"));
  db.exec("CREATE TABLE IF NOT EXISTS ItemTable (key TEXT UNIQUE ON CONFLICT REPLACE, value BLOB NOT NULL ON CONFLICT FAIL)");
  const insert = db.prepare("INSERT INTO ItemTable (key, value) VALUES (?, ?)");
  for (const [key, text] of Object.entries(documents)) insert.run(key, Buffer.from(text, "utf16le"));
  db.close();
}

// One row per persisted store: members of the wrong kinds, how to check the store is at its
// defaults, one change through the store, and what the document holds after it.
interface PreferenceKey {
  key: string;
  wrongKinds: Record<string, unknown>;
  atDefaults: (page: Page) => boolean;
  change: (page: Page) => void;
  written: Record<string, unknown>;
}

const SAMPLE_2 = "3677d385-c25c-4dc3-bdc3-f2e6523dd57d";

const preferenceKeys: PreferenceKey[] = [
  {
    key: "settings",
    wrongKinds: { theme: 5, notificationVolume: "loud", taskTargetTime: "1800", pomodoroWorkTime: null, pomodoroBreakTime: [300], pomodoroLongBreakTime: {} },
    atDefaults: ({ stores }) => {
      const { theme, notificationVolume, taskTargetTime, pomodoroWorkTime, pomodoroBreakTime, pomodoroLongBreakTime } = stores.settingsStore.getState();
      return (
        JSON.stringify({ theme, notificationVolume, taskTargetTime, pomodoroWorkTime, pomodoroBreakTime, pomodoroLongBreakTime }) ===
          JSON.stringify({ theme: "system", notificationVolume: 0.5, taskTargetTime: 1800, pomodoroWorkTime: 1500, pomodoroBreakTime: 300, pomodoroLongBreakTime: 3600 }) &&
        document.documentElement.dataset.theme === "system"
      );
    },
    change: ({ stores }) => {
      stores.settingsStore.setNotificationVolume(0.25);
    },
    written: { theme: "system", notificationVolume: 0.25, taskTargetTime: 1800, pomodoroWorkTime: 1500, pomodoroBreakTime: 300, pomodoroLongBreakTime: 3600 },
  },
  {
    key: "taskListVisibility",
    wrongKinds: { hiddenTaskIds: SAMPLE_2, collapsedTaskIds: { [SAMPLE_2]: true } },
    atDefaults: ({ stores }) => {
      const { taskList, visibleTaskList } = stores.taskStore.getState();
      return taskList.length === 3 && visibleTaskList.length === 3 && taskList.every((t) => !t.hidden && !t.collapsed);
    },
    // The sample task with a child; a function sent to the page carries no outside names.
    change: ({ stores }) => {
      stores.taskStore.dispatch({ type: "toggleCollapse", payload: { taskId: "3677d385-c25c-4dc3-bdc3-f2e6523dd57d" } });
    },
    written: { hiddenTaskIds: [], collapsedTaskIds: [SAMPLE_2] },
  },
  {
    key: "taskTimer",
    wrongKinds: { doingTask: "資料作成", isTimerRunning: "yes", elapsedTime: "12", _pausedElapsed: [] },
    atDefaults: ({ stores }) => {
      const { doingTask, isTaskStarted, isTimerRunning, elapsedTime, targetTime } = stores.taskTimerStore.getState();
      return doingTask === null && !isTaskStarted && !isTimerRunning && elapsedTime === 0 && targetTime === 1800;
    },
    change: ({ stores }) => {
      stores.taskTimerStore.setTaskName("メモ");
    },
    written: { doingTask: null, taskName: "メモ", isTaskStarted: false, isTimerRunning: false },
  },
  {
    key: "pomodoro",
    wrongKinds: { cycleCount: "3", mode: 7, isTimerRunning: "true", elapsedTime: null },
    atDefaults: ({ stores }) => {
      const { mode, cycleCount, isTimerRunning, elapsedTime, targetTime } = stores.pomodoroStore.getState();
      return mode === "work" && cycleCount === 0 && !isTimerRunning && elapsedTime === 0 && targetTime === 1500;
    },
    change: ({ stores }) => {
      stores.pomodoroStore.switchMode("break");
    },
    written: { mode: "break", targetTime: 300, isTimerRunning: false, cycleCount: 0 },
  },
];

const storedDocument = (app: RunningApp, key: string) => inPage(app.driver, (_, key: string) => localStorage.getItem(key), key);

const damages: [name: string, document: (key: PreferenceKey) => string, complains: (key: PreferenceKey) => string][] = [
  ["not JSON", () => '{"state":{"theme":"dark"', (k) => `Stored state under "${k.key}" is not valid JSON`],
  [
    "version 1",
    (k) => JSON.stringify({ state: { ...k.written }, version: 1 }),
    (k) => `Stored state under "${k.key}" has version 1 and cannot be migrated`,
  ],
  [
    "members of the wrong kinds",
    (k) => JSON.stringify({ state: k.wrongKinds, version: 0 }),
    (k) => `Stored "${Object.keys(k.wrongKinds)[0] ?? ""}" under "${k.key}" is`,
  ],
  [
    "a huge document",
    (k) => JSON.stringify({ state: { ...k.wrongKinds, filler: "雲".repeat(400_000) }, version: 0 }),
    (k) => `Stored "${Object.keys(k.wrongKinds)[0] ?? ""}" under "${k.key}" is`,
  ],
];

describe("damaged preference documents", () => {
  it.each(damages)("%s: every store starts at its defaults and its first change writes a good document", async (_, document, complains) => {
    const folders = newUserFolders();
    const texts = Object.fromEntries(preferenceKeys.map((k) => [k.key, document(k)]));
    seedPreferences(folders, texts);
    const app = await launchApp({ folders });
    await waitForTaskList(app);
    for (const k of preferenceKeys) {
      expect(await inPage(app.driver, k.atDefaults), `${k.key} at its defaults`).toBe(true);
      expect(programLog(app)).toContain(`CONSOLE ERROR ${complains(k)}`);
    }
    for (const k of preferenceKeys) {
      // The damaged text stays until the store changes ("taskListVisibility" is rewritten by the first read of the list).
      if (k.key !== "taskListVisibility") {
        expect(await storedDocument(app, k.key)).toBe(texts[k.key]);
      }
      await inPage(app.driver, k.change);
      const written = JSON.parse((await storedDocument(app, k.key)) ?? "null") as {
        state: Record<string, unknown>;
        version: number;
      };
      expect(written.version).toBe(0);
      expect(written.state).toMatchObject(k.written);
    }
  });
});

describe("a second start while Nubo runs", () => {
  it("brings the running window to the front and ends at once, leaving one window", async () => {
    const app = await launchApp();
    const env = testEnvironment(app.folders);
    const x = (...args: string[]) => execFileSync("xdotool", args, { env }).toString().trim();
    // Only windows on screen: the status icon's tray window waits unmapped for a tray to embed it.
    const nuboWindows = () => x("search", "--onlyvisible", "--name", "^Nubo$").split("\n").filter(Boolean);
    const [window] = nuboWindows();
    // The top-level windows from the top of the stack down.
    const stacking = () =>
      [...execFileSync("xwininfo", ["-root", "-children"], { env }).toString().matchAll(/^\s+(0x[0-9a-f]+)/gm)].map((m) => Number(m[1]));
    const above = (upper: string, lower: string) => stacking().indexOf(Number(upper)) < stacking().indexOf(Number(lower));

    // Another program's window over Nubo's, holding the focus.
    const cover = spawn("xmessage", ["-geometry", "800x600+0+0", "-name", "cover", "a window over Nubo"], { env, stdio: "ignore" });
    try {
      const coverWindow = await waitFor("the covering window", () => {
        try {
          return x("search", "--classname", "^cover$").split("\n")[0] || undefined;
        } catch {
          return undefined;
        }
      });
      x("windowraise", coverWindow);
      x("windowfocus", "--sync", coverWindow);
      expect(x("getwindowfocus")).toBe(coverWindow);
      expect(above(coverWindow, window ?? "")).toBe(true);

      const started = Date.now();
      const second = spawn(path.join(buildDir(), "nubo-automation"), [], { env, stdio: ["ignore", "ignore", "pipe"] });
      let secondErrors = "";
      second.stderr.on("data", (chunk: Buffer) => (secondErrors += chunk.toString()));
      const status = await new Promise<number | null>((resolve) => second.once("exit", resolve));
      const took = Date.now() - started;
      expect(status, secondErrors).toBe(0);
      expect(took).toBeLessThan(5_000);

      await waitFor("Nubo's window to take the focus", () => (x("getwindowfocus") === window ? true : undefined), 5_000);
      expect(above(window ?? "", coverWindow)).toBe(true);
      expect(nuboWindows()).toEqual([window]);
      await saveScreenshot(app, "faults-second-start");
      console.log(`second start ended with 0 after ${took} ms`);
    } finally {
      cover.kill();
    }
  });
});
