// A title changed on another device while the user types in it, in the real window: the row
// arrives through a sync pass and the page's merge of the rows it changed; the keys are real X
// key events.
import { mkdirSync } from "node:fs";
import path from "node:path";

import { afterEach, describe, expect, it } from "vitest";

import { launchApp, quitLaunchedApps, type RunningApp } from "./harness/app";
import { focusWindow } from "./harness/display";
import { invokeInPage, select } from "./harness/hostCalls";
import { xKeys } from "./harness/keys";
import { readScreen, seedOutline, settledDatabase } from "./harness/outline";
import { waitFor } from "./harness/processes";
import { useSecretService } from "./harness/secretService";
import { waitForListOnScreen } from "./harness/taskList";

afterEach(quitLaunchedApps);

const scratch = useSecretService("nubo-sync-typing-e2e-");

async function sync(app: RunningApp, operation: string, args: Record<string, unknown> = {}): Promise<void> {
  const answer = await invokeInPage(app.driver, "sync", operation, args);
  if (!answer.ok) throw new Error(`sync.${operation}: ${answer.error ?? ""}`);
}

async function titleOn(app: RunningApp, id: string, title: string): Promise<void> {
  await waitFor(`"${title}" on the other device`, async () => {
    await sync(app, "syncNow");
    const rows = await select<{ title: string }>(app.driver, "SELECT title FROM tasks WHERE id = ?", [id]);
    return rows[0]?.title === title || undefined;
  }, 30_000);
}

describe("a title another device changes while it is typed in", () => {
  it("keeps the caret beside the text it was at, so typing goes on in the right place", { timeout: 120_000 }, async () => {
    const shared = path.join(scratch, "shared");
    mkdirSync(shared, { recursive: true });
    const [home, work] = [await launchApp(), await launchApp()];
    for (const app of [home, work]) await waitForListOnScreen(app);
    await sync(home, "connect", { kind: "folder", location: shared, passphrase: "合言葉", create: true });
    await sync(work, "connect", { kind: "folder", location: shared, passphrase: "合言葉" });

    const ids = await seedOutline(home, "買い物|に行く\n掃除");
    const id = ids.get("買い物に行く") ?? "";
    focusWindow(home.pid);
    await xKeys(home.driver)(["x"]);
    expect(await readScreen(home.driver)).toBe("買い物x|に行く\n掃除");
    // This device's edit is out and the other device has it: the next change there builds on it.
    await sync(home, "syncNow");
    await titleOn(work, id, "買い物xに行く");

    const answer = await invokeInPage(work.driver, "storage", "execute", {
      db: "sqlite:nubo.db", query: "UPDATE tasks SET title = '週末に' || title WHERE id = ?", values: [id] });
    expect(answer.ok).toBe(true);
    await sync(work, "syncNow");
    await sync(home, "syncNow");
    await waitFor("the other device's title on screen", async () =>
      ((await readScreen(home.driver)).replace("|", "").startsWith("週末に") ? true : undefined));
    expect(await readScreen(home.driver)).toBe("週末に買い物x|に行く\n掃除");

    await xKeys(home.driver)(["y"]);
    expect(await readScreen(home.driver)).toBe("週末に買い物xy|に行く\n掃除");
    expect(await settledDatabase(home, "週末に買い物xyに行く\n掃除")).toContain("週末に買い物xyに行く");
  });
});
