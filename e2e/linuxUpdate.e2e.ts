import { spawnSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, readFileSync, readlinkSync } from "node:fs";
import path from "node:path";

import { afterEach, describe, expect, it } from "vitest";

import { type RunningApp, launchApp, quitLaunchedApps } from "./harness/app";
import { button } from "./harness/controls";
import { buildDir } from "./harness/environment";
import { newUserFolders } from "./harness/folders";
import { type PackageKit, canRunPackageKit, startPackageKit } from "./harness/packageKit";
import { type PackageKitStandIn, startPackageKitStandIn } from "./harness/packageKitStandIn";
import { waitForFrame } from "./harness/page";
import { waitFor } from "./harness/processes";
import { programLog, waitForLogLine } from "./harness/programOutput";
import { type AccessibilityBus, saveScreen, startAccessibilityBus } from "./harness/accessibility";
import { type PublishedFiles, type ReleaseServer, startReleaseServer } from "./harness/releaseServer";
import { nuboPackage, programOfVersion } from "./harness/testPackages";
import { cardText, screenshotBothLooks, waitForCard } from "./harness/updateCard";

// Updates that install on Linux, as a user of each kind of build meets them: the Debian package
// updated through the desktop's package system, and a lone executable that replaces itself.
// Both end by starting the new version in the same process, whose window is then read as
// assistive technology reads it.

const cleanups: (() => Promise<void> | void)[] = [];
afterEach(async () => {
  await quitLaunchedApps();
  for (const cleanup of cleanups.splice(0).reverse()) await cleanup();
});

async function releaseServer(folder: string, files: PublishedFiles): Promise<ReleaseServer> {
  const server = await startReleaseServer(path.join(folder, "release-server"), { files });
  cleanups.push(() => server.close());
  return server;
}

async function accessibilityBus(): Promise<AccessibilityBus> {
  const bus = await startAccessibilityBus();
  cleanups.push(() => bus.close());
  return bus;
}

// The program as the driver started it, past its first drawn frame, on an accessibility bus.
async function launchProgram(
  program: string,
  folders: ReturnType<typeof newUserFolders>,
  env: Record<string, string>,
  a11y: AccessibilityBus,
): Promise<RunningApp> {
  const app = await launchApp({ folders, env: { ...env, ...a11y.env }, program });
  await waitFor("the page", async () => ((await app.driver.getCurrentUrl()).startsWith("nubo://") ? true : undefined));
  await waitForFrame(app.driver);
  return app;
}

// The same process, now running the program at `program`, greets with the new version.
async function expectRestartedInto(app: RunningApp, a11y: AccessibilityBus, program: string, version: string, screenshot: string): Promise<void> {
  await waitFor("the process to run the new program", () => (readlinkSync(`/proc/${String(app.pid)}/exe`) === program ? true : undefined), 30_000);
  const greeting = `バージョン ${version} に更新しました`;
  await waitFor(`the restarted window to say ${greeting}`, () => (a11y.windowTexts(app.pid).includes(greeting) ? true : undefined), 30_000);
  expect(a11y.windowTexts(app.pid)).toContain("更新内容を見る");
  saveScreen(screenshot);
}

function installedVersion(): string | undefined {
  const answer = spawnSync("dpkg-query", ["-W", "-f=${Status} ${Version}", "nubo"], { encoding: "utf8" }).stdout;
  return answer.startsWith("install ok installed ") ? answer.slice("install ok installed ".length) : undefined;
}

describe.runIf(canRunPackageKit())("the Debian package, updated through PackageKit", () => {
  it("a broken package shows the failure card and keeps the old version; 再試行 with a mended one installs it and restarts into it", async () => {
    expect(installedVersion(), "a nubo package is already installed on this machine").toBeUndefined();
    const folders = newUserFolders();
    const packages = path.join(folders.root, "packages");
    mkdirSync(packages);
    const installed = nuboPackage(packages, "0.4.0");
    const files = {
      platform: "linux-x86_64-deb",
      good: nuboPackage(packages, "0.5.0"),
      broken: nuboPackage(packages, "0.5.0", { depends: "nubo-no-such-package" }),
    };
    spawnSync("dpkg", ["-i", installed], { stdio: "ignore" });
    cleanups.push(() => {
      spawnSync("dpkg", ["-r", "nubo"], { stdio: "ignore" });
    });
    expect(installedVersion()).toBe("0.4.0");
    const packageKit: PackageKit = await startPackageKit(folders.root);
    cleanups.push(() => packageKit.close());
    const server = await releaseServer(folders.root, files);
    server.release = "broken";
    const a11y = await accessibilityBus();
    const app = await launchProgram("/usr/bin/nubo", folders, { ...server.appEnvironment, NUBO_TEST_INSTALLER_KIND: "deb" }, a11y);

    await waitForCard(app, "アプリを閉じても更新されます");
    await (await button(app.driver, "更新して再起動")).click();
    await waitForCard(app, "更新に失敗しました", 60_000);
    expect(await cardText(app)).toBe("更新に失敗しましたパッケージをインストールできませんでした。もう一度お試しください。再試行閉じる");
    await screenshotBothLooks(app, "update-package-refused");
    expect(await waitForLogLine(app, "更新のインストールに失敗しました")).toContain("the package service refused the package");
    expect(installedVersion()).toBe("0.4.0");
    expect(readlinkSync(`/proc/${String(app.pid)}/exe`)).toBe("/usr/bin/nubo");

    server.release = "good";
    await (await button(app.driver, "再試行")).click();
    await waitForCard(app, "アプリを閉じても更新されます");
    await (await button(app.driver, "更新して再起動")).click();
    await waitFor("the newer package to be installed", () => (installedVersion() === "0.5.0" ? true : undefined), 60_000);
    await expectRestartedInto(app, a11y, "/usr/bin/nubo", "0.5.0", "update-package-restarted");
    // The downloaded package went to the package system from the update's working folder.
    expect(programLog(app)).not.toContain("更新のダウンロードに失敗しました");
  });
});

// The refusals the real daemon never gives a program run as root (polkit authorises root for
// everything): no daemon on the bus, and an authentication the user cancels.
describe.runIf(process.getuid?.() === 0)("the Debian package, when the package system does not let it through", () => {
  it("says no package service answers, then that the installation was not allowed; 再試行 once allowed installs it", async () => {
    expect(installedVersion(), "a nubo package is already installed on this machine").toBeUndefined();
    const folders = newUserFolders();
    const packages = path.join(folders.root, "packages");
    mkdirSync(packages);
    const newer = nuboPackage(packages, "0.5.0");
    spawnSync("dpkg", ["-i", nuboPackage(packages, "0.4.0")], { stdio: "ignore" });
    cleanups.push(() => {
      spawnSync("dpkg", ["-r", "nubo"], { stdio: "ignore" });
    });
    const standIn: PackageKitStandIn = await startPackageKitStandIn();
    cleanups.push(() => standIn.close());
    const server = await releaseServer(folders.root, { platform: "linux-x86_64-deb", good: newer, broken: newer });
    const a11y = await accessibilityBus();
    const env = { ...server.appEnvironment, ...standIn.env, NUBO_TEST_INSTALLER_KIND: "deb" };
    const app = await launchProgram("/usr/bin/nubo", folders, env, a11y);
    const failure = async (reason: string) => {
      await waitForCard(app, "更新に失敗しました", 30_000);
      expect(await cardText(app)).toBe(`更新に失敗しました${reason}もう一度お試しください。再試行閉じる`);
    };

    await waitForCard(app, "アプリを閉じても更新されます");
    await (await button(app.driver, "更新して再起動")).click();
    await failure("パッケージを管理するサービスが応答しません。");
    await screenshotBothLooks(app, "update-no-package-service");

    await standIn.startDaemon();
    await standIn.setMode("refuse");
    await (await button(app.driver, "再試行")).click();
    await waitForCard(app, "アプリを閉じても更新されます");
    await (await button(app.driver, "更新して再起動")).click();
    await failure("インストールが許可されませんでした。");
    expect(installedVersion()).toBe("0.4.0");
    expect(readlinkSync(`/proc/${String(app.pid)}/exe`)).toBe("/usr/bin/nubo");

    await standIn.setMode("install");
    await (await button(app.driver, "再試行")).click();
    await waitForCard(app, "アプリを閉じても更新されます");
    await (await button(app.driver, "更新して再起動")).click();
    await expectRestartedInto(app, a11y, "/usr/bin/nubo", "0.5.0", "update-package-allowed");
    expect(installedVersion()).toBe("0.5.0");

    // Each attempt asked for a transaction that may ask the user, and handed over the package
    // from the update's working folder, with no flag that would demand a repository's key.
    const calls = standIn.calls();
    expect(calls.map((call) => call.call)).toEqual(["CreateTransaction", "SetHints", "InstallFiles", "CreateTransaction", "SetHints", "InstallFiles"]);
    for (const call of calls.filter((call) => call.call === "SetHints")) expect(call.args).toEqual([["interactive=true"]]);
    for (const call of calls.filter((call) => call.call === "InstallFiles")) {
      const [flags, [file]] = call.args as [number, string[]];
      expect(flags).toBe(0);
      expect(file).toMatch(new RegExp(`^${server.appEnvironment.TMPDIR}/nubo-0\\.5\\.0-updater-[A-Za-z0-9]{6}/nubo-0\\.5\\.0\\.deb$`));
    }
  });
});

describe("a lone executable", () => {
  it("replaces itself with the newer program and restarts into it", async () => {
    const folders = newUserFolders();
    const own = path.join(folders.root, "apps", "nubo");
    mkdirSync(path.dirname(own));
    copyFileSync(path.join(buildDir(), "nubo-automation"), own);
    const releases = path.join(folders.root, "releases");
    const files = {
      platform: "linux-x86_64",
      good: programOfVersion(path.join(releases, "good", "nubo"), "0.5.0"),
      broken: programOfVersion(path.join(releases, "broken", "nubo"), "0.5.0"),
    };
    const server = await releaseServer(folders.root, files);
    // No installer kind: the build's own, which a plain build leaves empty.
    const a11y = await accessibilityBus();
    const app = await launchProgram(own, folders, { ...server.appEnvironment, NUBO_TEST_INSTALLER_KIND: "" }, a11y);

    await waitForCard(app, "アプリを閉じても更新されます");
    await (await button(app.driver, "更新して再起動")).click();
    await expectRestartedInto(app, a11y, own, "0.5.0", "update-self-replaced");
    expect(readFileSync(own).equals(readFileSync(files.good))).toBe(true);
    // Nothing but the program is left in its folder.
    expect(existsSync(own) && spawnSync("ls", ["-A", path.dirname(own)], { encoding: "utf8" }).stdout).toBe("nubo\n");
  });
});
