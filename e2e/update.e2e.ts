import { existsSync, readFileSync } from "node:fs";
import path from "node:path";

import { createElement } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { By, until } from "selenium-webdriver";
import { afterEach, describe, expect, it } from "vitest";

import { ReleaseNotes } from "../update/ReleaseNotes";
import { type RunningApp, launchApp, quitLaunchedApps } from "./harness/app";
import { button } from "./harness/controls";
import { sendCloseRequest } from "./harness/display";
import { newUserFolders } from "./harness/folders";
import { installFakeLinkHandler } from "./harness/linkHandler";
import { inPage, waitForFrame } from "./harness/page";
import { freePort, waitFor } from "./harness/processes";
import { programLog, waitForLogLine } from "./harness/programOutput";
import { type ReleaseServer, startReleaseServer } from "./harness/releaseServer";
import { card, cardText, screenshotBothLooks, waitForCard } from "./harness/updateCard";

const servers: ReleaseServer[] = [];
afterEach(async () => {
  await quitLaunchedApps();
  for (const server of servers.splice(0)) await server.close();
});

async function releaseServer(folder: string, options: { padding?: number } = {}): Promise<ReleaseServer> {
  const server = await startReleaseServer(path.join(folder, "release-server"), options);
  servers.push(server);
  return server;
}

async function barWidth(app: RunningApp): Promise<number> {
  return inPage(app.driver, () => parseFloat(document.querySelector<HTMLElement>("[role=progressbar]")?.style.width ?? "-1"));
}

const installerArguments = "/P\n/R\n/UPDATE\n/ARGS\n--automation\n";

function installerRecord(server: ReleaseServer): string | undefined {
  return existsSync(server.installerRecord) ? readFileSync(server.installerRecord, "utf8") : undefined;
}

describe("a newer version on the release server", () => {
  it("downloads with a moving progress card, and 更新して再起動 starts the installer and ends Nubo", async () => {
    const folders = newUserFolders();
    const server = await releaseServer(folders.root, { padding: 3 << 20 });
    server.pace = { pieceBytes: 32 << 10, pauseMs: 80 };
    const app = await launchApp({ folders, env: server.appEnvironment });

    await waitForCard(app, "更新があります (v0.5.0)");
    const first = await waitFor("the bar to start", async () => ((await barWidth(app)) > 0 ? barWidth(app) : undefined));
    expect(await cardText(app)).toMatch(/ダウンロード中\.\.\. \d+\.\d MB \/ 3\.0 MB/);
    // 320 px wide, 16 px from the bottom and the right edge of the 800 × 600 window.
    const rect = await inPage(app.driver, () => {
      const { width, right, bottom } = (document.querySelector("[role=status]") as Element).getBoundingClientRect();
      return { width, right, bottom };
    });
    expect(rect).toEqual({ width: 320, right: 784, bottom: 584 });
    await screenshotBothLooks(app, "update-progress");
    const later = await waitFor("the bar to move on", async () => {
      const width = await barWidth(app);
      return width > first + 10 ? width : undefined;
    });
    expect(later).toBeLessThanOrEqual(100);

    await waitForCard(app, "アプリを閉じても更新されます");
    await screenshotBothLooks(app, "update-ready");
    expect(installerRecord(server)).toBeUndefined();
    await (await button(app.driver, "更新して再起動")).click();
    expect(await app.exitStatus()).toBe(0);
    expect(await waitFor("the installer", () => installerRecord(server))).toBe(installerArguments);
    expect(server.downloads).toBe(1);
  });

  it("hears of a download's progress at most about once a frame, and the last report before the end carries every byte", async () => {
    const folders = newUserFolders();
    // A megabyte at a time, each as fast as loopback carries it: the program receives each in
    // many small pieces, and the whole file over about five seconds, watched from its start.
    const server = await releaseServer(folders.root, { padding: 50 << 20 });
    server.pace = { pieceBytes: 1 << 20, pauseMs: 100 };
    const app = await launchApp({ folders, env: server.appEnvironment });
    const reports = await inPage(app.driver, ({ stores }) => {
      const updater = stores.updaterStore;
      return new Promise<{ count: number; spanMs: number; lastLength: number; contentLength: number | null }>((resolve) => {
        const times: number[] = [];
        let lastLength = 0;
        const seen = () => {
          const { status, downloadedLength, contentLength } = updater.getState();
          if (downloadedLength !== lastLength) {
            lastLength = downloadedLength;
            times.push(performance.now());
          }
          if (status === "ready" || status === "error") {
            resolve({ count: times.length, spanMs: (times.at(-1) ?? 0) - (times[0] ?? 0), lastLength, contentLength });
          }
        };
        updater.subscribe(seen);
        seen();
      });
    });
    expect(reports.lastLength).toBe(reports.contentLength);
    expect(reports.count).toBeGreaterThan(10);
    // The host reports at most once in 16 ms; reports held up while the page was busy arrive
    // closer together, hence the margin. Reporting every piece would make thousands.
    console.log(`${String(reports.count)} progress reports over ${reports.spanMs.toFixed(0)} ms for 50 MB`);
    expect(reports.count).toBeLessThanOrEqual(reports.spanMs / 10 + 10);
  });

  it("after a press during the download, waits and installs as soon as the download ends", async () => {
    const folders = newUserFolders();
    const server = await releaseServer(folders.root, { padding: 2 << 20 });
    server.pace = { pieceBytes: 16 << 10, pauseMs: 50 };
    const app = await launchApp({ folders, env: server.appEnvironment });

    await waitForCard(app, "ダウンロード中...");
    await (await button(app.driver, "更新して再起動")).click();
    await waitForCard(app, "ダウンロードが終わり次第、再起動します");
    expect(await app.driver.findElements(By.xpath("//button[normalize-space()='更新して再起動']"))).toHaveLength(0);
    await screenshotBothLooks(app, "update-install-on-ready");
    expect(installerRecord(server)).toBeUndefined();

    expect(await app.exitStatus()).toBe(0);
    expect(await waitFor("the installer", () => installerRecord(server))).toBe(installerArguments);
  });

  it("keeps downloading behind a closed card, and closing the window once ready installs", async () => {
    const folders = newUserFolders();
    const server = await releaseServer(folders.root, { padding: 2 << 20 });
    server.pace = { pieceBytes: 32 << 10, pauseMs: 60 };
    // The download's end waits until the card is closed, however slowly the machine runs.
    let finishDownload: () => void = () => undefined;
    server.downloadGate = new Promise((resolve) => (finishDownload = resolve));
    const app = await launchApp({ folders, env: server.appEnvironment });

    await waitForCard(app, "ダウンロード中...");
    await (await button(app.driver, "カードを閉じる")).click();
    await waitFor("the card to go", async () => ((await card(app)).length === 0 ? true : undefined));
    expect(server.sent).toBe(0);
    finishDownload();
    await waitFor("the download to be sent", () => (server.sent === 1 ? true : undefined));
    await app.driver.sleep(1500); // the signature check of the received file
    expect(await card(app)).toHaveLength(0);

    sendCloseRequest(app.pid);
    expect(await app.exitStatus()).toBe(0);
    expect(await waitFor("the installer", () => installerRecord(server))).toBe(installerArguments);
  });

  it("holds a close while ready until the installation has failed, then closes", async () => {
    const folders = newUserFolders();
    const server = await releaseServer(folders.root);
    server.release = "broken";
    const app = await launchApp({ folders, env: server.appEnvironment });

    await waitForCard(app, "アプリを閉じても更新されます");
    sendCloseRequest(app.pid);
    expect(await app.exitStatus()).toBe(0);
    // The page was still there after the close request: it tried the installation and wrote
    // both failures before it destroyed the window itself.
    const output = programLog(app);
    const installFailed = output.indexOf("更新のインストールに失敗しました Error: binary for the current target not found in the archive");
    expect(installFailed).toBeGreaterThan(-1);
    expect(output.indexOf("終了時の更新に失敗しました Error: binary for the current target not found in the archive")).toBeGreaterThan(installFailed);
    expect(installerRecord(server)).toBeUndefined();
  });

  it("closes plainly while downloading: nothing is installed", async () => {
    const folders = newUserFolders();
    const server = await releaseServer(folders.root, { padding: 2 << 20 });
    server.pace = { pieceBytes: 16 << 10, pauseMs: 100 };
    const app = await launchApp({ folders, env: server.appEnvironment });
    await waitForCard(app, "ダウンロード中...");
    sendCloseRequest(app.pid);
    expect(await app.exitStatus()).toBe(0);
    await new Promise((resolve) => setTimeout(resolve, 500));
    expect(installerRecord(server)).toBeUndefined();
  });

  it("shows the failure card for a file changed after signing, and 再試行 succeeds once it is mended", async () => {
    const folders = newUserFolders();
    const server = await releaseServer(folders.root);
    server.tampered = true;
    const app = await launchApp({ folders, env: server.appEnvironment });

    await waitForCard(app, "更新に失敗しました");
    expect(await cardText(app)).toBe("更新に失敗しましたもう一度お試しください。再試行閉じる");
    await screenshotBothLooks(app, "update-failure");
    expect(await waitForLogLine(app, "更新のダウンロードに失敗しました")).toContain("The signature verification failed");

    server.tampered = false;
    await (await button(app.driver, "再試行")).click();
    await waitForCard(app, "アプリを閉じても更新されます");
    expect(server.downloads).toBe(2);
    await (await button(app.driver, "更新して再起動")).click();
    expect(await app.exitStatus()).toBe(0);
    expect(await waitFor("the installer", () => installerRecord(server))).toBe(installerArguments);
  });
  it("shows the failure card when the installation fails, and 再試行 checks and downloads again", async () => {
    const folders = newUserFolders();
    const server = await releaseServer(folders.root);
    server.release = "broken";
    const app = await launchApp({ folders, env: server.appEnvironment });

    await waitForCard(app, "アプリを閉じても更新されます");
    await (await button(app.driver, "更新して再起動")).click();
    await waitForCard(app, "更新に失敗しました");
    expect(await waitForLogLine(app, "更新のインストールに失敗しました")).toContain("Error: binary for the current target not found in the archive");

    server.release = "good";
    await (await button(app.driver, "再試行")).click();
    await waitForCard(app, "アプリを閉じても更新されます");
    expect({ checks: server.manifestRequests, downloads: server.downloads }).toEqual({ checks: 2, downloads: 2 });
    // A failure of an installation the user asked for is not a download failure.
    expect(programLog(app)).not.toContain("更新のダウンロードに失敗しました");
    sendCloseRequest(app.pid);
    expect(await app.exitStatus()).toBe(0);
    expect(await waitFor("the installer", () => installerRecord(server))).toBe(installerArguments);
  });
});

describe("a check without an update", () => {
  it.each([
    ["a 204 answer", "204", null],
    ["a 404 answer", "404", "Could not fetch a valid release JSON from the remote"],
    ["an unreachable server", "unreachable", "Couldn't connect to server"],
  ] as const)("%s shows no card", async (_, answer, message) => {
    const folders = newUserFolders();
    const server = await releaseServer(folders.root);
    const env = { ...server.appEnvironment };
    if (answer === "unreachable") env.NUBO_TEST_UPDATE_ENDPOINT = `https://127.0.0.1:${String(await freePort())}/releases/latest.json`;
    else server.manifestAnswer = answer;
    const app = await launchApp({ folders, env });

    if (message) {
      expect(await waitForLogLine(app, "更新チェックに失敗しました")).toContain(message);
    } else {
      await waitFor("the check", () => (server.manifestRequests > 0 ? true : undefined));
      await app.driver.sleep(1000);
      expect(programLog(app)).not.toContain("更新");
    }
    expect(await card(app)).toHaveLength(0);
    expect(server.downloads).toBe(0);
  });
});

describe("after an update", () => {
  it("greets once with the running version and leads to the release notes", async () => {
    const folders = newUserFolders();
    const server = await releaseServer(folders.root);
    server.manifestAnswer = "204";
    const env = server.appEnvironment;

    const first = await launchApp({ folders, env });
    expect(await cardText(first)).toBeNull();
    await waitFor("the version to be noted", async () =>
      (await inPage(first.driver, () => localStorage.getItem("nubo:lastVersion"))) === "0.4.0" ? true : undefined,
    );
    await inPage(first.driver, () => { localStorage.setItem("nubo:lastVersion", "0.3.0"); });
    sendCloseRequest(first.pid);
    expect(await first.exitStatus()).toBe(0);

    const second = await launchApp({ folders, env });
    await waitForCard(second, "バージョン 0.4.0 に更新しました");
    expect(await cardText(second)).toBe("バージョン 0.4.0 に更新しました更新内容を見る");
    expect(await inPage(second.driver, () => localStorage.getItem("nubo:lastVersion"))).toBe("0.4.0");
    await screenshotBothLooks(second, "update-post-update");
    await (await button(second.driver, "更新内容を見る")).click();
    await waitFor("the card to go", async () => ((await card(second)).length === 0 ? true : undefined));
    // The settings dialog opens with its release notes scrolled to the top of its visible area.
    await waitFor("the release notes at the top of the dialog", () => inPage(second.driver, releaseNotesAtTop));
    await screenshotBothLooks(second, "update-release-notes-dialog");
    sendCloseRequest(second.pid);
    expect(await second.exitStatus()).toBe(0);

    const third = await launchApp({ folders, env });
    await waitFor("the check", () => (server.manifestRequests >= 3 ? true : undefined));
    await third.driver.sleep(500);
    expect(await card(third)).toHaveLength(0);
  });
});

// True once the settings dialog's release-notes section sits at the top of the dialog's
// scrolled area (the smooth scroll has ended there).
const releaseNotesAtTop = () => {
  const section = document.querySelector('[data-section="releaseNote"]');
  if (!section) return undefined;
  let scroller = section.parentElement;
  while (scroller && getComputedStyle(scroller).overflowY !== "auto") scroller = scroller.parentElement;
  if (!scroller || scroller.scrollTop === 0) return undefined;
  const gap = section.getBoundingClientRect().top - scroller.getBoundingClientRect().top - parseFloat(getComputedStyle(scroller).paddingTop);
  return Math.abs(gap) <= 1 || scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - 1 || undefined;
};

// The release notes as the renderer draws them, placed into the real window on a panel like
// the settings dialog's, so they are drawn with the program's own styles and clicked through
// its own link rule.
async function showReleaseNotes(app: RunningApp, note?: string): Promise<void> {
  const markup = renderToStaticMarkup(createElement(ReleaseNotes, note === undefined ? {} : { note }));
  await inPage(
    app.driver,
    (_, markup: string) => {
      const panel = document.createElement("div");
      panel.id = "release-notes-probe";
      panel.className = "bg-gray-200 transition-colors dark:bg-surface-dark";
      panel.style.cssText =
        "position: fixed; top: 16px; left: 16px; width: 384px; padding: 24px; border-radius: 16px; box-shadow: 0 25px 50px -12px rgb(0 0 0 / 0.25);";
      panel.innerHTML = markup;
      document.body.append(panel);
    },
    markup,
  );
  await waitForFrame(app.driver);
}

describe("the release notes", () => {
  it("are drawn in both looks as the settings dialog's last section", async () => {
    const folders = newUserFolders();
    const server = await releaseServer(folders.root);
    server.manifestAnswer = "204";
    const app = await launchApp({ folders, env: server.appEnvironment });
    await (await button(app.driver, "設定")).click();
    const notes = await app.driver.wait(until.elementLocated(By.css('[data-section="releaseNote"]')), 5000);
    await inPage(app.driver, (_, notes: Element) => { notes.scrollIntoView({ block: "start" }); }, notes);
    const style = await inPage(
      app.driver,
      (_, notes: Element) => {
        const [row, note] = [...(notes.firstElementChild?.children ?? [])] as Element[];
        const css = (element: Element | null | undefined) => getComputedStyle(element as Element);
        const h2 = css(note?.querySelector("h2")),
          ul = css(note?.querySelector("ul")),
          li = css(note?.querySelector("li"));
        return {
          heading: `${css(row?.children[0]).fontSize} ${css(row?.children[0]).fontWeight}`,
          date: `${String(row?.children[2]?.textContent)} ${css(row?.children[2]).fontSize}`,
          h2: [h2.fontSize, h2.fontWeight, h2.marginTop, h2.marginBottom].join(" "),
          ul: [ul.listStyleType, ul.paddingLeft, ul.marginTop, ul.marginBottom].join(" "),
          li: li.fontSize,
        };
      },
      notes,
    );
    expect(style).toEqual({
      heading: "16px 600",
      date: "2026年9月23日 12px",
      h2: "16px 700 8px 4px",
      ul: "disc 20px 8px 8px",
      li: "14px",
    });
    await screenshotBothLooks(app, "update-release-notes");
  });

  it("open a link through the desktop's handler, not in the window", async () => {
    const folders = newUserFolders();
    const handler = installFakeLinkHandler(folders);
    const server = await releaseServer(folders.root);
    server.manifestAnswer = "204";
    const app = await launchApp({ folders, env: server.appEnvironment });
    await showReleaseNotes(app, "---\r\nversion: 0.4.0\r\n---\r\n\r\n詳しくは [こちら](https://example.org/nubo/0.4.0) をご覧ください。\r\n");
    const link = await app.driver.findElement(By.linkText("こちら"));
    expect(await link.getCssValue("font-size")).toBe("14px");
    // blue-600, oklch(54.6% .245 262.881), compared as the pixels the engine draws for it
    const pixels = await inPage(
      app.driver,
      (_, drawnColour: string) => {
        const context = document.createElement("canvas").getContext("2d") as CanvasRenderingContext2D;
        return [drawnColour, "oklch(54.6% .245 262.881)"].map((color) => {
          context.fillStyle = color;
          context.fillRect(0, 0, 1, 1);
          return [...context.getImageData(0, 0, 1, 1).data];
        });
      },
      await link.getCssValue("color"),
    );
    const [drawn = [], expected = []] = pixels;
    expect(drawn.map((channel, index) => Math.abs(channel - (expected[index] ?? -9)) <= 1)).toEqual([true, true, true, true]);
    await link.click();
    expect(await waitFor("the handler", () => handler.opened()[0])).toBe("https://example.org/nubo/0.4.0");
    expect(await app.driver.getCurrentUrl()).toBe("nubo://localhost/index.html");
  });
});
