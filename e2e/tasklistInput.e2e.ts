// Text entry in the task list from real X input: a Japanese input method, a Japanese keyboard
// layout, Caps Lock, pasting and the mouse.
import { execFileSync } from "node:child_process";

import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { launchApp, quitLaunchedApps, type RunningApp } from "./harness/app";
import { focusWindow, xdotool } from "./harness/display";
import { displayEnvironment } from "./harness/environment";
import { newUserFolders } from "./harness/folders";
import { startJapaneseInputMethod, type InputMethod } from "./harness/inputMethod";
import { webDriverKeys, xKeys } from "./harness/keys";
import { readDatabase, readScreen, seedOutline, settledDatabase, databaseOf, screenOf } from "./harness/outline";
import { inPage, waitForFrame } from "./harness/page";
import { waitFor } from "./harness/processes";
import { waitForListOnScreen } from "./harness/taskList";

declare global {
  interface Window {
    keyCodes?: string[];
  }
}

const setLayout = (layout: string) => {
  execFileSync("setxkbmap", [layout], { env: displayEnvironment() });
};

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

async function launchWithList(env: Record<string, string> = {}, folders = newUserFolders()): Promise<RunningApp> {
  const app = await launchApp({ folders, env });
  await waitForListOnScreen(app);
  focusWindow(app.pid);
  return app;
}

describe("a Japanese input method (IBus with Anthy)", () => {
  let app: RunningApp;
  let inputMethod: InputMethod;
  beforeAll(async () => {
    const folders = newUserFolders();
    inputMethod = await startJapaneseInputMethod(folders);
    app = await launchWithList(inputMethod.env, folders);
  });
  afterAll(async () => {
    await quitLaunchedApps();
    await inputMethod.stop();
  });

  it("stores nothing while composing, the whole title once the candidate is confirmed, and never splits on that Enter", async () => {
    await seedOutline(app, "a|\nb");
    xdotool(["key", "ctrl+j"]); // Anthy's switch to kana input
    xdotool(["type", "--delay", "30", "nihongo"]);
    await waitFor("the composition", async () => ((await readScreen(app.driver)) === "aにほんご|\nb" ? true : undefined));
    xdotool(["key", "space"]); // convert
    await waitFor("the candidate", async () => ((await readScreen(app.driver)).includes("日本語") ? true : undefined));
    await pause(300);
    expect(readDatabase(app)).toBe("a\nb");

    xdotool(["key", "Return"]); // confirm the candidate
    await pause(300);
    await waitForFrame(app.driver);
    expect(await readScreen(app.driver)).toBe("a日本語|\nb");
    expect(await settledDatabase(app, "a日本語\nb")).toBe(databaseOf("a日本語\nb"));

    // With nothing being composed, Enter is the list's own again.
    await xKeys(app.driver)(["Enter"]);
    expect(await readScreen(app.driver)).toBe(screenOf("a日本語\n|\nb"));
    xdotool(["key", "ctrl+j"]);
  });
});

describe("a Japanese keyboard layout and Caps Lock", () => {
  let app: RunningApp;
  beforeAll(async () => {
    app = await launchWithList();
  });
  afterAll(async () => {
    setLayout("us");
    await quitLaunchedApps();
  });

  it("names every key of the table the same on a Japanese layout", async () => {
    setLayout("jp");
    try {
      await seedOutline(app, "Inbox|\nWork");
      await inPage(app.driver, () => {
        const codes: string[] = (window.keyCodes = []);
        addEventListener("keydown", (e) => codes.push(`${e.key} ${e.code}`), true);
      });
      await xKeys(app.driver)(["Enter", "Tab", "Milk@[1]", "Enter", "Bread", "Shift+Tab", "Alt+ArrowUp", "Ctrl+T", "ArrowUp"]);
      await xKeys(app.driver)(["Alt+Shift+ArrowDown", "Alt+Enter"]);
      const after = "Bread today\n|Bread done\nInbox\n  Milk@[1]\nWork";
      expect(await readScreen(app.driver)).toBe(screenOf(after));
      expect(await settledDatabase(app, after)).toBe(databaseOf(after));
      // On a Japanese keyboard "@" is the key that a US keyboard labels "[".
      expect(await inPage(app.driver, () => window.keyCodes ?? [])).toContain("@ BracketLeft");
    } finally {
      setLayout("us");
    }
  });

  it("takes Ctrl+T under Caps Lock as Ctrl+T, and Ctrl+Shift+T as another key", async () => {
    await seedOutline(app, "a|\nb");
    xdotool(["key", "Caps_Lock"]);
    try {
      await xKeys(app.driver)(["Ctrl+T", "x"]);
    } finally {
      xdotool(["key", "Caps_Lock"]);
    }
    await xKeys(app.driver)(["ArrowDown", "Ctrl+Shift+T"]);
    const after = "aX today\nb|";
    expect(await readScreen(app.driver)).toBe(screenOf(after));
    expect(await settledDatabase(app, after)).toBe(databaseOf(after));
  });
});

describe("pasting and the mouse", () => {
  let app: RunningApp;
  beforeAll(async () => {
    app = await launchWithList();
  });
  afterAll(quitLaunchedApps);

  it("pastes formatted text as plain text at the caret", async () => {
    await seedOutline(app, "ab|c");
    // Real formatted text on the clipboard: a bold word and a link copied from the page itself.
    await inPage(app.driver, () => {
      const source = document.createElement("div");
      source.id = "clipboard-source";
      source.innerHTML = '<b style="color:red">bold</b> and <a href="https://example.com/">link</a>';
      document.body.append(source);
      const range = document.createRange();
      range.selectNodeContents(source);
      getSelection()?.removeAllRanges();
      getSelection()?.addRange(range);
    });
    await webDriverKeys(app.driver)(["Ctrl+C"]);
    await inPage(app.driver, () => document.getElementById("clipboard-source")?.remove());
    await seedOutline(app, "ab|c");
    await webDriverKeys(app.driver)(["Ctrl+V"]);
    expect(await readScreen(app.driver)).toBe('"abbold and link|c"');
    const markup = await inPage(app.driver, () => document.querySelector('[id^="task-"]')?.innerHTML);
    expect(markup).toBe("abbold and linkc");
    expect(await settledDatabase(app, '"abbold and linkc"')).toBe(databaseOf('"abbold and linkc"'));
  });

  it("puts the caret at the end of the title on a press beside it", async () => {
    await seedOutline(app, "first\nsecond");
    const area = await inPage(app.driver, () => document.querySelectorAll('[id^="task-"]')[1]?.parentElement as Element);
    const { width } = await area.getRect();
    await app.driver.actions({ async: true }).move({ origin: area, x: Math.floor(width / 2) - 10, y: 0 }).click().perform();
    await waitForFrame(app.driver);
    expect(await readScreen(app.driver)).toBe("first\nsecond|");
  });
});

