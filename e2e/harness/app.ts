import { type ChildProcess } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";

import { Capabilities, WebDriver } from "selenium-webdriver";
import { Executor, HttpClient } from "selenium-webdriver/http";
import { inject } from "vitest";

import { freePort, start, stop, waitFor } from "./processes";
import { processesWithEnvironment, processTree } from "./processStats";

export interface UserFolders {
  root: string;
  config: string;
  data: string;
  cache: string;
  runtime: string;
}

// Empty XDG folders for one test, so no run sees another's database or preferences.
export function newUserFolders(): UserFolders {
  const root = mkdtempSync(path.join(os.tmpdir(), "nubo-e2e-"));
  const folders = {
    root,
    config: path.join(root, "config"),
    data: path.join(root, "data"),
    cache: path.join(root, "cache"),
    runtime: path.join(root, "runtime"),
  };
  for (const folder of [folders.config, folders.data, folders.cache, folders.runtime]) {
    mkdirSync(folder, { recursive: true, mode: 0o700 });
  }
  return folders;
}

export function buildDir(): string {
  return inject("build");
}

export function testEnvironment(folders: UserFolders, extra: Record<string, string> = {}): NodeJS.ProcessEnv {
  return {
    ...process.env,
    DISPLAY: inject("display"),
    XDG_CONFIG_HOME: folders.config,
    XDG_DATA_HOME: folders.data,
    XDG_CACHE_HOME: folders.cache,
    XDG_RUNTIME_DIR: folders.runtime,
    ...extra,
  };
}

export interface RunningApp {
  driver: WebDriver;
  folders: UserFolders;
  pid: number;
  // Resolves with the program's exit status once it has ended.
  exitStatus(): Promise<number>;
  quit(): Promise<void>;
}

const recorderScript = `#!/bin/sh
# Runs the program as the driver's browser and records how it ended.
"$NUBO_E2E_PROGRAM" "$@" 2>>"$NUBO_E2E_EXIT_FILE.log" &
child=$!
echo $child > "$NUBO_E2E_EXIT_FILE.pid"
trap 'kill -TERM $child 2>/dev/null' TERM INT
wait $child
status=$?
echo $status > "$NUBO_E2E_EXIT_FILE"
exit $status
`;

const launched: RunningApp[] = [];

// Ends every program the test launched and removes its folders; for afterEach.
export async function quitLaunchedApps(): Promise<void> {
  // All end before any folder goes: launches of one test may share folders.
  const apps = launched.splice(0);
  for (const app of apps) await app.quit();
  for (const app of apps) removeFolders(app.folders);
}

// Starts the program under WebKitWebDriver and waits until the page has drawn a frame.
export async function launchApp(
  options: { folders?: UserFolders; env?: Record<string, string>; program?: string } = {},
): Promise<RunningApp> {
  const folders = options.folders ?? newUserFolders();
  const exitFile = path.join(folders.root, `exit-${Date.now()}`);
  const recorder = path.join(folders.root, "run-recorded.sh");
  writeFileSync(recorder, recorderScript, { mode: 0o755 });
  const port = await freePort();
  const env = testEnvironment(folders, {
    NUBO_E2E_PROGRAM: options.program ?? path.join(buildDir(), "nubo-automation"),
    NUBO_E2E_EXIT_FILE: exitFile,
    ...options.env,
  });
  const driverProcess: ChildProcess = start("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], { env });
  const url = `http://127.0.0.1:${port}`;
  await waitFor("WebKitWebDriver", async () => {
    try {
      return (await fetch(`${url}/status`)).ok || undefined;
    } catch {
      return undefined;
    }
  });
  const capabilities = new Capabilities();
  capabilities.set("webkitgtk:browserOptions", { binary: recorder, args: ["--automation"] });
  const driver = WebDriver.createSession(new Executor(new HttpClient(url)), capabilities);
  if (!options.program) {
    await waitFor("the page", async () => ((await driver.getCurrentUrl()).startsWith("nubo://") ? true : undefined));
    await waitForFrame(driver);
  }

  const pid = await waitFor("the program's process id", () => {
    try {
      return Number(readFileSync(`${exitFile}.pid`, "utf8").trim()) || undefined;
    } catch {
      return undefined;
    }
  });
  const exitStatus = () =>
    waitFor("the program to end", () => {
      try {
        return Number(readFileSync(exitFile, "utf8").trim());
      } catch {
        return undefined;
      }
    });
  const app: RunningApp = {
    driver,
    folders,
    pid,
    exitStatus,
    async quit() {
      await driver.quit().catch(() => undefined);
      await stop(driverProcess);
      // Whatever the driver left running goes too, WebKit's helper processes with it: the
      // next test must meet no old window, and nothing may still write into the folders. A
      // program that already ended left its helpers to init, so they are found by the
      // environment entry that marks this launch as well as below the program's process.
      const leftovers = [...new Set([...processTree(pid), ...processesWithEnvironment(`NUBO_E2E_EXIT_FILE=${exitFile}`)])];
      for (const member of leftovers) {
        try {
          process.kill(member, "SIGKILL");
        } catch {
          // already ended
        }
      }
      await waitFor("the program's processes to end", () => (leftovers.every((member) => !existsSync(`/proc/${member}`)) ? true : undefined));
    },
  };
  launched.push(app);
  return app;
}

// Two animation frames: the first is scheduled before the next paint, the second after it.
export async function waitForFrame(driver: WebDriver): Promise<void> {
  await driver.executeAsyncScript(
    "const done = arguments[arguments.length - 1]; requestAnimationFrame(() => requestAnimationFrame(() => done()));",
  );
}

export function removeFolders(folders: UserFolders): void {
  rmSync(folders.root, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
}

// Calls a host service from inside the page and answers {ok, value} or {ok: false, error}.
export async function invokeInPage(
  driver: WebDriver,
  service: string,
  operation: string,
  args: Record<string, unknown> = {},
): Promise<{ ok: boolean; value?: unknown; error?: string }> {
  return driver.executeAsyncScript(
    `const [service, operation, args, done] = arguments;
     window.__nuboHost.invoke(service, operation, args).then(
       (value) => done({ ok: true, value }),
       (error) => done({ ok: false, error: error.message }));`,
    service,
    operation,
    args,
  );
}

// Saves what the window shows as e2e/.artifacts/<name>.png, for a person to look at.
export async function saveScreenshot(app: RunningApp, name: string): Promise<string> {
  const folder = path.resolve(import.meta.dirname, "../.artifacts");
  mkdirSync(folder, { recursive: true });
  const file = path.join(folder, `${name}.png`);
  writeFileSync(file, Buffer.from(await app.driver.takeScreenshot(), "base64"));
  return file;
}
