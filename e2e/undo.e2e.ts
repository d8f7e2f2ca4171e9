// Undo and redo in the real window through a real X keyboard: an outline typed and edited,
// then Ctrl+Z back to the start and Ctrl+Shift+Z forward again, with the screen (caret
// included) and nubo.db checked at every step; and the same after a kill -9 and a restart
// between the edits and the undoing.
import BetterSqlite3 from "better-sqlite3";
import { afterAll, describe, expect, it } from "vitest";

import { killWholeProgram, launchApp, quitLaunchedApps, type RunningApp } from "./harness/app";
import { databaseFile } from "./harness/folders";
import { type KeySender, xKeys } from "./harness/keys";
import { databaseOf, putCaret, readScreen, seedOutline, settledDatabase } from "./harness/outline";
import { inPage } from "./harness/page";
import { waitFor } from "./harness/processes";
import { saveScreenshot } from "./harness/screenshot";
import { waitForListOnScreen, waitForTaskList } from "./harness/taskList";

afterAll(quitLaunchedApps);

// The screen once the caret placed in the next frame is there: read until it shows the outline
// or two seconds pass, then as it is (for the test to show the difference).
async function settledScreen(app: RunningApp, expected: string): Promise<string> {
  try {
    return await waitFor("the screen to show the outline", async () => ((await readScreen(app.driver)) === expected ? expected : undefined), 2000);
  } catch {
    return readScreen(app.driver);
  }
}

async function caretInRow(app: RunningApp, title: string, offset: number): Promise<void> {
  const id = await inPage(
    app.driver,
    ({ stores }, title: string) => stores.taskStore.getState().taskList.find((task) => task.title === title)?.id ?? "",
    title,
  );
  await putCaret(app.driver, id, offset);
}

function storedSteps(app: RunningApp): { all: number; undone: number } {
  const db = new BetterSqlite3(databaseFile(app.folders), { readonly: true, fileMustExist: true });
  try {
    return db.prepare("SELECT count(*) AS \"all\", coalesce(sum(undone), 0) AS undone FROM undo_steps").get() as { all: number; undone: number };
  } finally {
    db.close();
  }
}

// Each change of the outline: the caret moves before it (none when it stays where it is), and
// the keys that make it.
const CHANGES: { caret?: [string, number]; keys: string[] }[] = [
  { keys: ["Top"] },
  { keys: ["Enter"] },
  { keys: ["Parent"] },
  { keys: ["Enter"] },
  { keys: ["Tab"] },
  { keys: ["child1"] },
  { keys: ["Enter"] },
  { keys: ["child2"] },
  { keys: ["Enter"] },
  { keys: ["Shift+Tab"] },
  { keys: ["Next"] },
  { keys: ["Enter"] },
  { keys: ["Last"] },
  // Shift+Delete on a parent with children: its children go to the row above.
  { caret: ["Parent", 2], keys: ["Shift+Delete"] },
  // Backspace at the start of a row joins it onto the row above.
  { caret: ["Last", 0], keys: ["Backspace"] },
  // Alt+ArrowDown moves a branch below its next sibling.
  { caret: ["Top", 1], keys: ["Alt+ArrowDown"] },
];

interface Edited {
  /** The screen just before and just after each change, caret included. */
  before: string[];
  after: string[];
}

async function makeChanges(app: RunningApp, keys: KeySender): Promise<Edited> {
  const edited: Edited = { before: [], after: [] };
  for (const change of CHANGES) {
    if (change.caret !== undefined) await caretInRow(app, ...change.caret);
    edited.before.push(await readScreen(app.driver));
    await keys(change.keys);
    const after = await readScreen(app.driver);
    edited.after.push(after);
    // Typing joins one step until a pause of a second; each change here is a step of its own.
    await app.driver.sleep(1_100);
  }
  return edited;
}

async function expectState(app: RunningApp, screen: string, step: string): Promise<void> {
  expect(await settledScreen(app, screen), `screen ${step}`).toBe(screen);
  expect(await settledDatabase(app, screen), `nubo.db ${step}`).toBe(databaseOf(screen));
}

async function undoAndRedoAll(app: RunningApp, keys: KeySender, edited: Edited, start: string, name: string): Promise<void> {
  const n = CHANGES.length;
  for (let k = n - 1; k >= 0; k--) {
    await keys(["Ctrl+Z"]);
    await expectState(app, edited.before[k] as string, `after undoing change ${String(k + 1)}`);
    if (k === 13) await saveScreenshot(app, `${name}-undone-shift-delete`);
  }
  // Nothing is left to undo: the list stays at its start.
  await keys(["Ctrl+Z"]);
  await expectState(app, start, "after one undo too many");
  expect(storedSteps(app)).toEqual({ all: n, undone: n });
  for (let k = 0; k < n; k++) {
    await keys([k % 2 === 0 ? "Ctrl+Shift+Z" : "Ctrl+Y"]);
    await expectState(app, edited.after[k] as string, `after redoing change ${String(k + 1)}`);
  }
  await saveScreenshot(app, `${name}-redone`);
  expect(storedSteps(app)).toEqual({ all: n, undone: 0 });
}

describe("undo and redo through the keyboard", () => {
  it("walks every change back to the start and forward again, screen, caret and nubo.db agreeing", async () => {
    const app = await launchApp();
    await waitForListOnScreen(app);
    await seedOutline(app, '"|"');
    const keys = xKeys(app.driver);
    const start = await readScreen(app.driver);
    const edited = await makeChanges(app, keys);
    expect(edited.after.at(-1)).toBe("NextLast\nT|op\n  child1\n  child2");
    await saveScreenshot(app, "undo-edited");
    await undoAndRedoAll(app, keys, edited, start, "undo");
  });

  it("keeps every step across a kill -9 and a restart between the edits and the undoing", async () => {
    const app = await launchApp();
    await waitForListOnScreen(app);
    await seedOutline(app, '"|"');
    const start = await readScreen(app.driver);
    const edited = await makeChanges(app, xKeys(app.driver));
    const last = edited.after.at(-1) as string;
    expect(await settledDatabase(app, last)).toBe(databaseOf(last));
    await waitFor("every step in nubo.db", () => (storedSteps(app).all === CHANGES.length ? true : undefined));
    await killWholeProgram(app);

    const restarted = await launchApp({ folders: app.folders });
    await waitForTaskList(restarted);
    // No title holds the caret after a start: the keys reach the main view itself.
    await expectState(restarted, last.replace("|", ""), "after the restart");
    await undoAndRedoAll(restarted, xKeys(restarted.driver), edited, start, "undo-restarted");
  });
});
