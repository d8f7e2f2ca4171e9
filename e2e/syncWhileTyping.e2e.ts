// A title changed on another device while the user types in it, in the real window: the row
// arrives through a sync pass and the page's merge of the rows it changed; the keys are real X
// key events, and the input method is IBus with Anthy.
import { mkdirSync } from "node:fs";
import path from "node:path";

import { afterEach, describe, expect, it } from "vitest";

import { launchApp, quitLaunchedApps, type RunningApp } from "./harness/app";
import { focusWindow, xdotool } from "./harness/display";
import { newUserFolders } from "./harness/folders";
import { invokeInPage, select } from "./harness/hostCalls";
import { startJapaneseInputMethod, type InputMethod } from "./harness/inputMethod";
import { xKeys } from "./harness/keys";
import { readScreen, seedOutline, settledDatabase } from "./harness/outline";
import { inPage } from "./harness/page";
import { waitFor } from "./harness/processes";
import { useSecretService } from "./harness/secretService";
import { callSync, execute } from "./harness/syncDevices";
import { waitForListOnScreen } from "./harness/taskList";

let inputMethod: InputMethod | undefined;
afterEach(async () => {
  await quitLaunchedApps();
  await inputMethod?.stop();
  inputMethod = undefined;
});

const scratch = useSecretService("nubo-sync-typing-e2e-");

async function changeOn(app: RunningApp, id: string, query: string): Promise<void> {
  const answer = await invokeInPage(app.driver, "storage", "execute", { db: "sqlite:nubo.db", query, values: [id] });
  expect(answer.ok).toBe(true);
  await callSync(app, "syncNow");
}

// Two programs on one shared folder; the first starts the sync, the second joins it. Each
// starts without the sample tasks every new list has: both lists would hold them under the same
// ids, and which device's copy wins is the join's business, not this suite's.
async function twoDevices(name: string, homeOptions: Parameters<typeof launchApp>[0] = {}): Promise<[RunningApp, RunningApp]> {
  const shared = path.join(scratch, name);
  mkdirSync(shared, { recursive: true });
  const [home, work] = [await launchApp(homeOptions), await launchApp()];
  for (const app of [home, work]) {
    await waitForListOnScreen(app);
    await execute(app, "DELETE FROM tasks");
  }
  await callSync(home, "connect", { kind: "folder", location: shared, passphrase: "合言葉", create: true });
  await callSync(work, "connect", { kind: "folder", location: shared, passphrase: "合言葉" });
  return [home, work];
}

// Keys go to the home window once the page there has the focus and the input method has had a
// moment to take the window's focus too: with two windows on the display, the second one
// launched holds the focus until then.
async function typeInto(app: RunningApp): Promise<void> {
  focusWindow(app.pid);
  await waitFor("the window's focus", async () => (await inPage(app.driver, () => document.hasFocus())) || undefined);
  await new Promise((resolve) => setTimeout(resolve, 300));
}

async function titleOn(app: RunningApp, id: string, title: string): Promise<void> {
  await waitFor(`"${title}" on the other device`, async () => {
    await callSync(app, "syncNow");
    const rows = await select<{ title: string }>(app.driver, "SELECT title FROM tasks WHERE id = ?", [id]);
    return rows[0]?.title === title || undefined;
  }, 30_000);
}

describe("a title another device changes while it is typed in", () => {
  it("keeps the caret beside the text it was at, so typing goes on in the right place", { timeout: 120_000 }, async () => {
    const [home, work] = await twoDevices("typing");

    const ids = await seedOutline(home, "買い物|に行く\n掃除");
    const id = ids.get("買い物に行く") ?? "";
    await typeInto(home);
    await xKeys(home.driver)(["x"]);
    expect(await readScreen(home.driver)).toBe("買い物x|に行く\n掃除");
    // This device's edit is out and the other device has it: the next change there builds on it.
    await callSync(home, "syncNow");
    await titleOn(work, id, "買い物xに行く");

    await changeOn(work, id, "UPDATE tasks SET title = '週末に' || title WHERE id = ?");
    await callSync(home, "syncNow");
    await waitFor("the other device's title on screen", async () =>
      ((await readScreen(home.driver)).replace("|", "").startsWith("週末に") ? true : undefined));
    expect(await readScreen(home.driver)).toBe("週末に買い物x|に行く\n掃除");

    await xKeys(home.driver)(["y"]);
    expect(await readScreen(home.driver)).toBe("週末に買い物xy|に行く\n掃除");
    expect(await settledDatabase(home, "週末に買い物xyに行く\n掃除")).toContain("週末に買い物xyに行く");
  });

  it("leaves a composition alone and joins the composed text with the change once it is confirmed", { timeout: 120_000 }, async () => {
    const folders = newUserFolders();
    inputMethod = await startJapaneseInputMethod(folders);
    const [home, work] = await twoDevices("composing", { folders, env: inputMethod.env });
    const ids = await seedOutline(home, "買い物に行く|\n掃除");
    const id = ids.get("買い物に行く") ?? "";
    await callSync(home, "syncNow");
    await titleOn(work, id, "買い物に行く");

    await typeInto(home);
    xdotool(["key", "ctrl+j"]); // Anthy's switch to kana input
    try {
      xdotool(["type", "--delay", "30", "nihongo"]);
      await waitFor("the composition", async () => ((await readScreen(home.driver)) === "買い物に行くにほんご|\n掃除" ? true : undefined));

      await changeOn(work, id, "UPDATE tasks SET title = '週末に' || title WHERE id = ?");
      await callSync(home, "syncNow");
      await waitFor("the change in the list's store", async () =>
        (await inPage(home.driver, ({ stores }, id: string) => stores.taskStore.getState().taskList.find((task) => task.id === id)?.title, id)) ===
          "週末に買い物に行く" || undefined);
      // The text being composed is the input method's until it is confirmed.
      expect(await readScreen(home.driver)).toBe("買い物に行くにほんご|\n掃除");

      xdotool(["key", "space"]); // convert
      await waitFor("the candidate", async () => ((await readScreen(home.driver)).includes("日本語") ? true : undefined));
      xdotool(["key", "Return"]); // confirm it
      await waitFor("the joined title", async () => ((await readScreen(home.driver)) === "週末に買い物に行く日本語|\n掃除" ? true : undefined));
      expect(await settledDatabase(home, "週末に買い物に行く日本語\n掃除")).toContain("週末に買い物に行く日本語");
    } finally {
      xdotool(["key", "ctrl+j"]);
    }
  });
});
