// Real pointer input on the task list's rows: where a row's bullet is, and a drag by it through
// the X server (XTEST), so the page gets the mouse events a person's hand would give.
import type { WebDriver } from "selenium-webdriver";

import { xdotool } from "./display";
import { inPage, waitForFrame } from "./page";
import { waitFor } from "./processes";

export interface Point {
  x: number;
  y: number;
}

/** The centre of the bullet of the row with that title, in screen coordinates (the window sits at the origin). */
export async function bulletOf(driver: WebDriver, title: string): Promise<Point> {
  return inPage(
    driver,
    (_, title: string) => {
      const row = [...document.querySelectorAll("[data-task-row]")].find((r) => r.querySelector('[id^="task-"]')?.textContent === title);
      const rect = row?.querySelector("[data-bullet]")?.getBoundingClientRect();
      if (rect === undefined) throw new Error(`no row "${title}"`);
      return { x: Math.round(rect.x + rect.width / 2), y: Math.round(rect.y + rect.height / 2) };
    },
    title,
  );
}

/**
 * A point over the row with that title, in its upper or lower half, with the horizontal position
 * of a bullet at the given level of the list (0: the first level shown).
 */
export async function dropPoint(driver: WebDriver, title: string, half: "upper" | "lower", level: number): Promise<Point> {
  return inPage(
    driver,
    (_, title: string, half: string, level: number) => {
      const row = [...document.querySelectorAll("[data-task-row]")].find((r) => r.querySelector('[id^="task-"]')?.textContent === title);
      const rect = row?.getBoundingClientRect();
      const list = document.querySelector('[role="tree"]')?.getBoundingClientRect();
      if (rect === undefined || list === undefined) throw new Error(`no row "${title}"`);
      const rem = parseFloat(getComputedStyle(document.documentElement).fontSize);
      return {
        x: Math.round(list.x + (1.5 + 2 * level) * rem + 12),
        y: Math.round(rect.y + (half === "upper" ? rect.height * 0.25 : rect.height * 0.75)),
      };
    },
    title,
    half,
    level,
  );
}

// The X pointer's moves reach the page on their own way; a move is known to have arrived once
// the page has seen a mouse event at that point.
const seenAt = (driver: WebDriver, point: Point) =>
  waitFor("the page to see the pointer", async () =>
    (await inPage(
      driver,
      (_, x: number, y: number) => {
        const seen = (window as { lastPointer?: Point }).lastPointer;
        return seen !== undefined && Math.abs(seen.x - x) <= 1 && Math.abs(seen.y - y) <= 1;
      },
      point.x,
      point.y,
    )) || undefined,
  );

async function watchPointer(driver: WebDriver): Promise<void> {
  await inPage(driver, () => {
    const page = window as { lastPointer?: Point; watchingPointer?: boolean };
    if (page.watchingPointer === true) return;
    page.watchingPointer = true;
    addEventListener("mousemove", (event) => {
      page.lastPointer = { x: event.clientX, y: event.clientY };
    }, true);
  });
}

/** A drag under way: the button is held after a first move away from the start. */
export interface PointerDrag {
  moveTo(point: Point): Promise<void>;
  release(): Promise<void>;
  /** Presses Escape while the button is still held, then lets the button go. */
  cancel(): Promise<void>;
}

/** Presses the left button at `from` and moves the pointer a little, so the page takes it for a drag. */
export async function startDrag(driver: WebDriver, from: Point): Promise<PointerDrag> {
  await watchPointer(driver);
  // From the window's corner first: a move to where the pointer already is sends no event.
  xdotool(["mousemove", "0", "0"]);
  xdotool(["mousemove", String(from.x), String(from.y)]);
  await seenAt(driver, from);
  xdotool(["mousedown", "1"]);
  const away = { x: from.x + 6, y: from.y + 6 };
  xdotool(["mousemove", String(away.x), String(away.y)]);
  await seenAt(driver, away);
  const moveTo = async (point: Point) => {
    xdotool(["mousemove", String(point.x), String(point.y)]);
    await seenAt(driver, point);
    await waitForFrame(driver);
  };
  return {
    moveTo,
    async release() {
      xdotool(["mouseup", "1"]);
      await driver.sleep(200);
      await waitForFrame(driver);
    },
    async cancel() {
      xdotool(["key", "Escape"]);
      await driver.sleep(200);
      xdotool(["mouseup", "1"]);
      await driver.sleep(200);
      await waitForFrame(driver);
    },
  };
}

/** A left click at the point, with the pointer coming from the window's corner. */
export async function clickAt(driver: WebDriver, point: Point): Promise<void> {
  await watchPointer(driver);
  xdotool(["mousemove", "0", "0"]);
  xdotool(["mousemove", String(point.x), String(point.y)]);
  await seenAt(driver, point);
  xdotool(["click", "1"]);
  await driver.sleep(200);
  await waitForFrame(driver);
}
