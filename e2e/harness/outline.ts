// Task list outlines in the window and in nubo.db, written in the notation the unit cases use
// (one task a line, two spaces a level, the title, then any flags, "|" where the caret is):
//
//   Inbox today
//     "Buy milk|"
//     "Call the bank" done
//   Work collapsed
//     Report hidden
//
// The same text describes what a test seeds, what the screen must show (hidden subtrees and the
// children of collapsed tasks left out, hidden tasks counted by markers written "… N") and what
// the database must hold (every task, with only the stored marks done and today). The keys are
// the seeding's own, so a case writes none.
import { randomUUID } from "node:crypto";

import Database from "better-sqlite3";
import type { WebDriver } from "selenium-webdriver";

import { keyBetween } from "../../tasks/orderKey";
import { type Flag, type OutlineLine, type OutlineMarker, parseOutline, printOutline } from "../../tasks/testing/outline";
import type { RunningApp } from "./app";
import { databaseFile } from "./folders";
import { inPage } from "./page";
import { waitFor } from "./processes";

const STORED_FLAGS: readonly Flag[] = ["done", "today"];
const DONE_AT = "2026-01-02T03:04:05.678Z";

/** What the list must show for an outline: visible rows with the caret, and markers of hidden tasks. */
export function screenOf(text: string): string {
  const lines = parseOutline(text);
  const shown: (OutlineLine | OutlineMarker)[] = [];
  let hiddenRoots = 0;
  let skipDeeperThan = Infinity;
  lines.forEach((line, i) => {
    if (line.depth === 0 && line.flags.includes("hidden")) hiddenRoots++;
    if (line.depth > skipDeeperThan) return;
    skipDeeperThan = Infinity;
    const hidden = line.flags.includes("hidden");
    const collapsed = line.flags.includes("collapsed");
    if (hidden || collapsed) skipDeeperThan = line.depth;
    if (hidden) return;
    shown.push({ ...line, flags: line.flags.filter((flag) => flag !== "hidden") });
    if (collapsed) return;
    let hiddenChildren = 0;
    for (let k = i + 1; k < lines.length && (lines[k]?.depth ?? 0) > line.depth; k++) {
      const child = lines[k] as OutlineLine;
      if (child.depth === line.depth + 1 && child.flags.includes("hidden")) hiddenChildren++;
    }
    if (hiddenChildren > 0) shown.push({ depth: line.depth + 1, hiddenCount: hiddenChildren });
  });
  if (hiddenRoots > 0) shown.push({ depth: 0, hiddenCount: hiddenRoots });
  return printOutline(shown);
}

const stored = (depth: number, title: string, flags: readonly Flag[]): OutlineLine => ({
  depth,
  title,
  flags: flags.filter((flag) => STORED_FLAGS.includes(flag)),
});

/** What the database must hold for an outline: every task in tree order, with its stored marks. */
export function databaseOf(text: string): string {
  return printOutline(parseOutline(text).map((line) => stored(line.depth, line.title, line.flags)));
}

interface TaskRow {
  id: string;
  parent_id: string | null;
  position: string;
  title: string;
  done_at: string | null;
  today: number;
}

/** The tasks table as an outline, siblings in the byte order of their keys. */
export function readDatabase(app: RunningApp): string {
  const db = new Database(databaseFile(app.folders), { readonly: true, fileMustExist: true });
  try {
    const rows = db.prepare("SELECT id, parent_id, position, title, done_at, today FROM tasks").all() as TaskRow[];
    const out: OutlineLine[] = [];
    const emit = (parent: string | null, depth: number) => {
      const children = rows
        .filter((row) => row.parent_id === parent)
        .sort((a, b) => Buffer.compare(Buffer.from(a.position), Buffer.from(b.position)));
      for (const row of children) {
        const flags: Flag[] = [...(row.done_at !== null ? ["done" as const] : []), ...(row.today === 1 ? ["today" as const] : [])];
        out.push(stored(depth, row.title, flags));
        emit(row.id, depth + 1);
      }
    };
    emit(null, 0);
    return printOutline(out);
  } finally {
    db.close();
  }
}

/**
 * The database once the background writes have caught up with the screen: read until it holds
 * the expected outline or two seconds pass, then as it is (for the test to show the difference).
 */
export async function settledDatabase(app: RunningApp, expectedOutline: string): Promise<string> {
  const expected = databaseOf(expectedOutline);
  try {
    return await waitFor("the database to hold the outline", () => (readDatabase(app) === expected ? expected : undefined), 2000);
  } catch {
    return readDatabase(app);
  }
}

/** The list as the screen shows it (a long list: the rows drawn near its viewport), in outline form, with "|" at the caret. */
export async function readScreen(driver: WebDriver): Promise<string> {
  const shown = await inPage(driver, () => {
    const selection = getSelection();
    const rows: ({ depth: number; title: string; flags: ("done" | "today" | "collapsed")[]; caret?: number } | { depth: number; hiddenCount: number })[] = [];
    for (const item of document.querySelectorAll('[role="tree"] > [data-task-row], [role="tree"] > [data-hidden-marker-row]')) {
      const depth = Number(item.getAttribute("aria-level") ?? item.getAttribute("data-level")) - 1;
      if (!item.hasAttribute("data-task-row")) {
        rows.push({ depth, hiddenCount: Number(/\d+/.exec(item.querySelector("button")?.getAttribute("aria-label") ?? "")?.[0]) });
        continue;
      }
      const title = item.querySelector('[id^="task-"]') as HTMLElement;
      let caret: number | undefined;
      if (document.activeElement === title && selection !== null && selection.rangeCount > 0) {
        const before = document.createRange();
        before.selectNodeContents(title);
        const range = selection.getRangeAt(0);
        before.setEnd(range.startContainer, range.startOffset);
        caret = before.toString().length;
      }
      const flags: ("done" | "today" | "collapsed")[] = [];
      if (item.querySelector('[data-bullet="done"]')) flags.push("done");
      if ([...item.querySelectorAll("span")].some((span) => span.textContent === "today" && !title.contains(span))) flags.push("today");
      if (item.querySelector('button[aria-label="展開"]')) flags.push("collapsed");
      rows.push({ depth, title: title.textContent, flags, ...(caret === undefined ? {} : { caret }) });
    }
    return rows;
  });
  return printOutline(shown);
}

// Marks the document so that a reload can be told from the old page.
const RELOAD_MARK = "data-before-reload";

/**
 * Replaces every task with the outline's tasks and restarts the UI on them (the list is read
 * once per start), then puts the caret where the outline shows it.
 */
export async function seedOutline(app: RunningApp, text: string): Promise<Map<string, string>> {
  const lines = parseOutline(text);
  const ids = new Map<string, string>();
  const hiddenTaskIds: string[] = [];
  const collapsedTaskIds: string[] = [];
  const db = new Database(databaseFile(app.folders), { fileMustExist: true });
  try {
    const insert = db.prepare(
      "INSERT INTO tasks (id, parent_id, position, title, done_at, today, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
    );
    db.transaction(() => {
      db.prepare("DELETE FROM tasks").run();
      // The steps of the list that is replaced would undo into it.
      db.prepare("DELETE FROM undo_steps").run();
      const parents: string[] = [];
      const lastKey: (string | null)[] = [];
      for (const line of lines) {
        const id = randomUUID();
        const key = keyBetween(lastKey[line.depth] ?? null, null);
        lastKey[line.depth] = key;
        lastKey.length = line.depth + 1;
        parents[line.depth] = id;
        ids.set(line.title, id);
        if (line.flags.includes("hidden")) hiddenTaskIds.push(id);
        if (line.flags.includes("collapsed")) collapsedTaskIds.push(id);
        const stamp = new Date().toISOString();
        insert.run(
          id,
          line.depth === 0 ? null : (parents[line.depth - 1] ?? null),
          key,
          line.title,
          line.flags.includes("done") ? DONE_AT : null,
          line.flags.includes("today") ? 1 : 0,
          stamp,
          stamp,
        );
      }
    })();
  } finally {
    db.close();
  }
  const visibility = JSON.stringify({ state: { hiddenTaskIds, collapsedTaskIds }, version: 0 });
  await inPage(
    app.driver,
    (_, visibility: string, mark: string) => {
      localStorage.setItem("taskListVisibility", visibility);
      document.documentElement.setAttribute(mark, "");
      location.reload();
    },
    visibility,
    RELOAD_MARK,
  );
  const expected = screenOf(text.replace("|", ""));
  await waitFor("the seeded list", async () => {
    try {
      const reloaded = await inPage(app.driver, (_, mark: string) => !document.documentElement.hasAttribute(mark), RELOAD_MARK);
      // A long list draws only the rows near its viewport: after the reload, its first rows.
      const screen = reloaded ? await readScreen(app.driver) : "";
      return screen === expected || (screen !== "" && expected.startsWith(screen + "\n")) ? true : undefined;
    } catch {
      // A script that meets the old page as it unloads fails; the next probe meets the new one.
      return undefined;
    }
  });
  const caretLine = lines.find((line) => line.caret !== undefined);
  if (caretLine?.caret !== undefined) await putCaret(app.driver, ids.get(caretLine.title) ?? "", caretLine.caret);
  return ids;
}

/** Focuses a task's title with the caret at the offset, as a click there would. */
export async function putCaret(driver: WebDriver, taskId: string, offset: number): Promise<void> {
  await inPage(
    driver,
    (_, id: string, offset: number) => {
      const title = document.getElementById("task-" + id) as HTMLElement;
      title.focus();
      const range = document.createRange();
      const text = title.firstChild;
      if (text) range.setStart(text, offset);
      else range.setStart(title, 0);
      getSelection()?.removeAllRanges();
      getSelection()?.addRange(range);
    },
    taskId,
    offset,
  );
}
