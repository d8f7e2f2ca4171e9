import { readFileSync } from "node:fs";

import { Capabilities, WebDriver } from "selenium-webdriver";
import { Executor, HttpClient } from "selenium-webdriver/http";

import { displayEnvironment } from "./environment";
import { freePort, start, stop, waitFor } from "./processes";

// A program that an update restarted in place keeps the inspector address WebKitWebDriver gave
// the first one, and opens it again: a new driver session attaches to it there.
export interface AttachedDriver {
  driver: WebDriver;
  close(): Promise<void>;
}

export async function attachToProgram(pid: number): Promise<AttachedDriver> {
  const inspector = readFileSync(`/proc/${String(pid)}/environ`, "utf8")
    .split("\0")
    .find((entry) => entry.startsWith("WEBKIT_INSPECTOR_SERVER="))
    ?.slice("WEBKIT_INSPECTOR_SERVER=".length);
  if (!inspector) throw new Error("the program was not started by WebKitWebDriver");
  const [address, port] = inspector.split(":");
  const driverPort = await freePort();
  const driverProcess = start("WebKitWebDriver", [`--port=${String(driverPort)}`, "--host=127.0.0.1"], { env: displayEnvironment() });
  const url = `http://127.0.0.1:${String(driverPort)}`;
  await waitFor("WebKitWebDriver", async () => {
    try {
      return (await fetch(`${url}/status`)).ok || undefined;
    } catch {
      return undefined;
    }
  });
  const capabilities = new Capabilities();
  capabilities.set("webkitgtk:browserOptions", { targetAddress: address, targetPort: Number(port) });
  // The program opens its inspector address a moment after it starts.
  const driver = await waitFor("a session with the restarted program", async () => {
    const candidate = WebDriver.createSession(new Executor(new HttpClient(url)), capabilities);
    try {
      await candidate.getSession();
      return candidate;
    } catch {
      return undefined;
    }
  });
  return {
    driver,
    async close() {
      await driver.quit().catch(() => undefined);
      await stop(driverProcess);
    },
  };
}
