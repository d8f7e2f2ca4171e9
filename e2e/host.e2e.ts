import { afterEach, describe, expect, it } from "vitest";

import { launchApp, quitLaunchedApps } from "./harness/app";
import { sendCloseRequest, windowTitles } from "./harness/display";
import { buildDir, testEnvironment } from "./harness/environment";
import { newUserFolders, removeFolders } from "./harness/folders";
import { invokeInPage } from "./harness/hostCalls";
import { installFakeLinkHandler } from "./harness/linkHandler";
import { watchNotifications } from "./harness/notifications";
import { inPage, type Page, waitForFrame } from "./harness/page";
import { middleClick } from "./harness/pointer";
import { waitFor } from "./harness/processes";
import { saveScreenshot } from "./harness/screenshot";

afterEach(quitLaunchedApps);

declare global {
  interface Window {
    closeRequests?: number;
  }
}

describe("the main window", () => {
  it("is titled Nubo, 800 × 600, and shows the UI from the embedded table", async () => {
    const app = await launchApp();
    expect(windowTitles()).toContain("Nubo");
    const view = await inPage(app.driver, () => ({
      width: innerWidth,
      height: innerHeight,
      root: !!document.getElementById("root")?.childElementCount,
      body: document.body.className,
    }));
    expect(view).toEqual({
      width: 800,
      height: 600,
      root: true,
      body: "transition-colors bg-gray-100 dark:bg-gray-900 text-gray-800 dark:text-gray-100",
    });
    expect(await app.driver.getCurrentUrl()).toBe("nubo://localhost/index.html");
    await saveScreenshot(app, "main-window");
  });

  it("answers every path of its origin from the table, with the right content type", async () => {
    const app = await launchApp();
    const answers = await inPage(app.driver, async () => {
      const result: Record<string, { type: string | null; size: number; page: boolean }> = {};
      for (const path of ["/", "/index.html", "/tasks/today", "/notification.mp3", "/icon.svg"]) {
        const response = await fetch(path);
        const bytes = new Uint8Array(await response.arrayBuffer());
        const text = new TextDecoder().decode(bytes);
        result[path] = { type: response.headers.get("content-type"), size: bytes.length, page: text.includes('<div id="root">') };
      }
      return result;
    });
    for (const path of ["/", "/index.html", "/tasks/today"]) {
      expect(answers[path]).toMatchObject({ type: "text/html", page: true });
    }
    expect(answers["/notification.mp3"]?.type).toBe("audio/mpeg");
    expect(answers["/notification.mp3"]?.size).toBeGreaterThan(20_000);
    expect(answers["/icon.svg"]?.type).toBe("image/svg+xml");
  });

  it("ends with status 101 and says why when no window can be opened", async () => {
    const { spawnSync } = await import("node:child_process");
    const folders = newUserFolders();
    const environment: NodeJS.ProcessEnv = { ...testEnvironment(folders) };
    delete environment.DISPLAY;
    delete environment.WAYLAND_DISPLAY;
    const run = spawnSync(`${buildDir()}/nubo`, [], { env: environment, encoding: "utf8", timeout: 30_000 });
    removeFolders(folders);
    expect(run.status).toBe(101);
    expect(run.stderr).toContain("error while running the Nubo application");
  });

  it("answers the app version exactly", async () => {
    const app = await launchApp();
    expect(await invokeInPage(app.driver, "app", "version")).toEqual({ ok: true, value: "0.4.0" });
  });
});

describe("the bridge", () => {
  it("hands ten concurrent requests, answered out of order, each to its own caller", async () => {
    const app = await launchApp();
    const result = await inPage(app.driver, async ({ host }) => {
      await host.invoke("storage", "load", { db: "sqlite:nubo.db" });
      const order: number[] = [];
      // Request k counts to a number that shrinks with k, so later requests finish first.
      const answers = await Promise.all(
        Array.from({ length: 10 }, (_, k) => {
          const n = (10 - k) * 50000 + k;
          return host
            .invoke("storage", "select", {
              db: "sqlite:nubo.db",
              query: "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < $1) SELECT max(x) AS n FROM c",
              values: [n],
            })
            .then((rows) => {
              order.push(k);
              return (rows as { n: number }[])[0]?.n;
            });
        }),
      );
      return { answers, order };
    });
    expect(result.answers).toEqual(Array.from({ length: 10 }, (_, k) => (10 - k) * 50000 + k));
    expect(result.order).not.toEqual([0, 1, 2, 3, 4, 5, 6, 7, 8, 9]);
  });

  it("passes the host's error text through unchanged", async () => {
    const app = await launchApp();
    // A database nobody loaded (the UI loads nubo.db itself at start-up).
    expect(await invokeInPage(app.driver, "storage", "select", { db: "sqlite:other.db", query: "SELECT 1", values: [] })).toEqual({
      ok: false,
      error: "database sqlite:other.db not loaded",
    });
  });

  it("refuses frames and pages that are not the app's own", async () => {
    const app = await launchApp();
    const outcome = await inPage(app.driver, async () => {
      // A frame does not get the bridge token, so the host refuses it even with the handler in reach.
      const frame = document.createElement("iframe");
      frame.src = "/index.html";
      document.body.append(frame);
      await new Promise((resolve) => { frame.addEventListener("load", resolve, { once: true }); });
      const frameWindow = frame.contentWindow as unknown as { webkit: { messageHandlers: { nubo: { postMessage(message: unknown): Promise<string> } } } };
      const refused = JSON.parse(
        await frameWindow.webkit.messageHandlers.nubo.postMessage({ service: "app", operation: "version", args: "{}" }),
      ) as unknown;
      // A foreign page never loads, in a frame or in the window.
      const foreign = document.createElement("iframe");
      foreign.src = "data:text/html,<script>parent.postMessage('foreign page ran', '*')</script>";
      let foreignRan = false;
      addEventListener("message", (event) => {
        if (event.data === "foreign page ran") foreignRan = true;
      });
      document.body.append(foreign);
      await new Promise((resolve) => setTimeout(resolve, 1000));
      return { frame: refused, foreignRan, opened: window.open("https://example.com/") === null };
    });
    expect(outcome).toEqual({
      frame: { ok: false, error: "request refused: only the Nubo page may call the host", code: "refused" },
      foreignRan: false,
      opened: true,
    });
    await inPage(app.driver, () => {
      location.href = "https://example.com/";
    });
    await new Promise((resolve) => setTimeout(resolve, 1000));
    expect(await app.driver.getCurrentUrl()).toBe("nubo://localhost/index.html");
  });
});

describe("closing the window", () => {
  const subscribe = async ({ host }: Page, cancel: boolean) => {
    window.closeRequests = 0;
    host.listen("window:close-requested", () => {
      window.closeRequests = (window.closeRequests ?? 0) + 1;
      if (!cancel) void host.invoke("window", "destroy", {});
    });
    await host.invoke("window", "holdCloseRequests", { hold: true });
  };

  it.each([
    ["a subscriber that lets it close", true],
    ["no subscriber", false],
  ])("closes with %s and the process exits 0", async (_, subscribed) => {
    const app = await launchApp();
    if (subscribed) await inPage(app.driver, subscribe, false);
    sendCloseRequest(app.pid);
    expect(await app.exitStatus()).toBe(0);
  });
});

describe("the web view's storage", () => {
  it("keeps localStorage from one run to the next", async () => {
    const folders = newUserFolders();
    const first = await launchApp({ folders });
    await inPage(first.driver, () => { localStorage.setItem("probe", "保存済み"); });
    sendCloseRequest(first.pid);
    expect(await first.exitStatus()).toBe(0);
    const second = await launchApp({ folders });
    expect(await inPage(second.driver, () => localStorage.getItem("probe"))).toBe("保存済み");
  });
});

describe("desktop notifications", () => {
  it("shows one silent notification per Notification and settles permission on request", async () => {
    const app = await launchApp();
    const watch = await watchNotifications(app.folders);
    try {
      // The UI settles the permission at start-up, so the page soon reads "granted".
      await waitFor("the start-up's permission request", async () =>
        (await inPage(app.driver, () => Notification.permission)) === "granted" ? true : undefined,
      );
      const states = await inPage(app.driver, async () => {
        const states: string[] = [Notification.permission];
        try {
          (Notification as unknown as { permission: string }).permission = "granted";
        } catch (error) {
          states.push((error as Error).message);
        }
        states.push(await Notification.requestPermission());
        states.push(Notification.permission);
        new Notification("休憩完了", { body: "作業を再開しましょう" });
        return states;
      });
      expect(states).toEqual(["granted", "Readonly property", "granted", "granted"]);
      await waitFor("the Notify call", () => (watch.calls().includes("作業を再開しましょう") ? true : undefined));
      const calls = watch.calls().split("method call").filter((call) => call.includes("member=Notify"));
      expect(calls).toHaveLength(1);
      expect(calls[0]).toContain('string "Nubo"');
      expect(calls[0]).toContain('string "休憩完了"');
      expect(calls[0]).toMatch(/string "suppress-sound"\s+variant\s+boolean true/);
    } finally {
      await watch.close();
    }
  });
});

describe("links", () => {
  it("hands new-window and Ctrl-clicked web links to the default program and leaves the rest to the view", async () => {
    const folders = newUserFolders();
    const handler = installFakeLinkHandler(folders);
    const app = await launchApp({ folders });
    await inPage(app.driver, () => {
      document.body.insertAdjacentHTML(
        "beforeend",
        `<div style="position: fixed; inset: 0; display: grid; background: white">
        <a id="blank" href="https://example.com/notes" target="_blank">blank</a>
        <a id="plain" href="http://example.com/ctrl">plain</a>
        <a id="middle" href="https://example.com/middle" target="_blank">middle</a>
        <a id="alt" href="https://example.com/alt" target="_blank">alt</a>
        <a id="file" href="file:///etc/hostname" target="_blank">file</a></div>`,
      );
    });
    await waitForFrame(app.driver);
    const { Key } = await import("selenium-webdriver");
    const driver = app.driver;
    const link = (id: string) => driver.findElement({ id });
    await (await link("blank")).click();
    await app.driver.actions().keyDown(Key.CONTROL).click(await link("plain")).keyUp(Key.CONTROL).perform();
    // WebKitWebDriver releases every button as the main one, so the middle click comes from X itself.
    await middleClick(app, await link("middle"));
    await app.driver.actions().keyDown(Key.ALT).click(await link("alt")).keyUp(Key.ALT).perform();
    await (await link("file")).click();
    await waitFor("the handler", () => (handler.opened().length >= 2 ? true : undefined));
    await new Promise((resolve) => setTimeout(resolve, 1000));
    expect(handler.opened()).toEqual(["https://example.com/notes", "http://example.com/ctrl"]);
    expect(await app.driver.getCurrentUrl()).toBe("nubo://localhost/index.html");
    expect(await invokeInPage(app.driver, "opener", "openUrl", { url: "ftp://x" })).toEqual({
      ok: false,
      error: "Not allowed to open url ftp://x",
    });
  });
});
