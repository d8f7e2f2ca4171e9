// Code for the page is written here, in the tests, as TypeScript functions: type-checked
// against the page's globals and stores, then sent to the page as source text and run there.
// A function so sent sees nothing of the module it was written in, only its arguments, the
// page handed to it, and the page's globals.
import path from "node:path";

import type { WebDriver, WebElement } from "selenium-webdriver";
import { build } from "vite";

import type { ReportStore } from "../../reports/reportStore";
import type { TaskStore } from "../../tasks/taskStore";
import type { AwayStore } from "../../timers/away/awayStore";
import type { HistoryStore } from "../../timers/historyStore";
import type { PomodoroStore } from "../../timers/pomodoroStore";
import type { TaskTimerStore } from "../../timers/taskTimerStore";
import type { SettingsStore } from "../../ui/settingsStore";
import type { UpdaterStore } from "../../update/updaterStore";
import { waitFor } from "./processes";

/** The stores a window driven by WebDriver hands to the tests, for steps the views do not offer. */
export interface PageStores {
  historyStore: HistoryStore;
  settingsStore: SettingsStore;
  taskStore: TaskStore;
  taskTimerStore: TaskTimerStore;
  pomodoroStore: PomodoroStore;
  awayStore: AwayStore;
  updaterStore: UpdaterStore;
  reportStore: ReportStore;
}

/** What a function run in the page is handed before its own arguments. */
export interface Page {
  stores: PageStores;
  host: NonNullable<Window["__nuboHost"]>;
}

// An element crosses between the page and the test as a WebElement, in either direction.
type InTest<T> = T extends Element ? WebElement : T extends readonly unknown[] ? { [K in keyof T]: InTest<T[K]> } : T;

type Outcome = { value: unknown } | { thrown: string };

async function runScript(driver: WebDriver, script: string, args: readonly unknown[]): Promise<unknown> {
  const outcome = await driver.executeAsyncScript<Outcome>(
    `const done = arguments[arguments.length - 1];
     const args = Array.prototype.slice.call(arguments, 0, -1);
     const fail = (error) => done({ thrown: String((error && error.stack) || error) });
     try {
       const result = (${script})({ stores: window.__nuboStores, host: window.__nuboHost }, ...args);
       // A result that is no promise is answered at once, before whatever the function set off
       // (a reload, say) can take the page away.
       if (result && typeof result.then === "function") result.then((value) => done({ value }), fail);
       else done({ value: result });
     } catch (error) {
       fail(error);
     }`,
    ...args,
  );
  if ("thrown" in outcome) throw new Error(`in the page: ${outcome.thrown}`);
  return outcome.value;
}

/** Runs the function in the page with the arguments and answers what it returns or resolves with. */
export async function inPage<Result, Args extends unknown[]>(
  driver: WebDriver,
  body: (page: Page, ...args: Args) => Result,
  ...args: { [K in keyof Args]: InTest<Args[K]> }
): Promise<InTest<Awaited<Result>>> {
  return (await runScript(driver, body.toString(), args)) as InTest<Awaited<Result>>;
}

// Two animation frames: the first is scheduled before the next paint, the second after it.
export async function waitForFrame(driver: WebDriver): Promise<void> {
  await inPage(driver, () => new Promise<void>((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => { resolve(); }))));
}

/** Waits until every colour fade (a theme switch's, say) has ended and its last frame is drawn. */
export async function fadesEnded(driver: WebDriver): Promise<void> {
  await waitFor("the colour fades to end", async () => ((await inPage(driver, () => document.getAnimations().length)) === 0 ? true : undefined));
  await waitForFrame(driver);
}

/** Switches the look through the settings and waits until the window shows it whole. */
export async function setLook(driver: WebDriver, theme: "light" | "dark"): Promise<void> {
  await inPage(driver, ({ stores }, chosen: "light" | "dark") => {
    stores.settingsStore.setTheme(chosen);
  }, theme);
  await fadesEnded(driver);
}

/** Loads the page again and waits until its stores exist and it has drawn a frame. */
export async function reload(driver: WebDriver): Promise<void> {
  await driver.navigate().refresh();
  await waitFor("the stores", async () => ((await inPage(driver, () => Boolean(window.__nuboStores))) ? true : undefined));
  await waitForFrame(driver);
}

// Loads one of the UI's own modules into the running page as the global `name`, built from the
// source tree just as the page's bundle is, so a test can call code the page holds only inside
// its bundle (alerts, say) against the real host.
export async function loadModuleIntoPage(driver: WebDriver, source: string, name: string): Promise<void> {
  const result = await build({
    configFile: false,
    logLevel: "silent",
    root: path.resolve(import.meta.dirname, "../.."),
    build: {
      write: false,
      minify: false,
      lib: { entry: path.resolve(import.meta.dirname, "../..", source), formats: ["iife"], name },
    },
  });
  const outputs = Array.isArray(result) ? result : [result];
  const chunk = outputs
    .flatMap((output) => ("output" in output ? output.output : []))
    .find((item) => item.type === "chunk");
  if (!chunk) throw new Error(`no code was built from ${source}`);
  await runScript(driver, `() => { ${chunk.code}\nwindow[${JSON.stringify(name)}] = ${name}; }`, []);
}
