import { type ChildProcess } from "node:child_process";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";

import { Capabilities, WebDriver } from "selenium-webdriver";
import { Executor, HttpClient } from "selenium-webdriver/http";

import { buildDir, testEnvironment } from "./environment";
import { newUserFolders, removeFolders, type UserFolders } from "./folders";
import { waitForFrame } from "./page";
import { freePort, start, stop, waitFor } from "./processes";
import { processesWithEnvironment, processTree } from "./processStats";

export interface RunningApp {
  driver: WebDriver;
  folders: UserFolders;
  pid: number;
  // Resolves with the program's exit status once it has ended.
  exitStatus(): Promise<number>;
  quit(): Promise<void>;
}

const recorderScript = `#!/bin/sh
# Runs the program as the driver's browser and records how it ended; its output (with the
# page's console, which the automation build echoes) goes to the log beside the exit file.
"$NUBO_E2E_PROGRAM" "$@" >>"$NUBO_E2E_EXIT_FILE.log" 2>&1 &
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

// Kills the program and every process below it at once, as a crash or a power cut of the
// session would, without giving any of them a chance to finish a write.
// Returns once they are gone, so that nothing of them (the name on the session bus among it)
// is left for a restart to meet.
export async function killWholeProgram(app: RunningApp): Promise<void> {
  const members = processTree(app.pid);
  for (const member of members) {
    try {
      process.kill(member, "SIGKILL");
    } catch {
      // already ended
    }
  }
  await waitFor("the killed processes to be gone", () => (members.every((member) => !existsSync(`/proc/${member}`)) ? true : undefined));
}
