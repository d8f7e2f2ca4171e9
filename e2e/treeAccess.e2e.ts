// The task list as assistive technology reads it, from outside the web view through the
// desktop's accessibility bus (AT-SPI): tree items with their levels, places and expanded
// states before and after a collapse, the focused row as the selected item, and a Japanese name
// on every button. And the row buttons beside a long title: the title's end and the caret stay
// in sight with the row hovered and focused, the title keeps its layout and most of the row's
// width, and a press between the buttons keeps the caret.
import { afterEach, describe, expect, it } from "vitest";

import { type AccessibilityBus, startAccessibilityBus } from "./harness/accessibility";
import { launchApp, quitLaunchedApps, type RunningApp } from "./harness/app";
import { putCaret, seedOutline } from "./harness/outline";
import { inPage, setLook, waitForFrame } from "./harness/page";
import { waitFor } from "./harness/processes";
import { clickAt } from "./harness/rowPointer";
import { saveScreenshot } from "./harness/screenshot";
import { clickInList } from "./harness/taskListClicks";
import { waitForListOnScreen } from "./harness/taskList";
import { xdotool } from "./harness/display";

const cleanups: (() => Promise<void>)[] = [];
afterEach(async () => {
  await quitLaunchedApps();
  for (const cleanup of cleanups.splice(0).reverse()) await cleanup();
});

// One item as compared here: name, level, place of set size, and "+" expanded, "-" collapsed,
// "*" selected.
async function announcedItems(bus: AccessibilityBus, app: RunningApp, expected: string[]): Promise<string[]> {
  const read = () =>
    bus.treeItems(app.pid).map((item) => {
      const state = item.expandable ? (item.expanded ? " +" : " -") : "";
      return `${item.name} ${item.level ?? "?"} ${item.posinset ?? "?"}/${item.setsize ?? "?"}${state}${item.selected ? " *" : ""}`;
    });
  try {
    return await waitFor("the tree on the accessibility bus", () => {
      const items = read();
      return items.join("\n") === expected.join("\n") ? items : undefined;
    }, 10_000);
  } catch {
    return read();
  }
}

describe("the task list on the accessibility bus", () => {
  it("reports a tree with levels, places and expanded states, before and after a collapse", async () => {
    const bus = await startAccessibilityBus();
    cleanups.push(() => bus.close());
    const app = await launchApp({ env: bus.env });
    await waitForListOnScreen(app);
    const ids = await seedOutline(app, "A\n  A1\n  A2\n    A2a\n    A2b\nB");

    await putCaret(app.driver, ids.get("A1") ?? "", 0);
    await waitForFrame(app.driver);
    const expanded = ["A 1 1/2 +", "A1 2 1/2 *", "A2 2 2/2 +", "A2a 3 1/2", "A2b 3 2/2", "B 1 2/2"];
    expect(await announcedItems(bus, app, expanded)).toEqual(expanded);

    await clickInList(app.driver, "折り畳み", "A2");
    const collapsed = ["A 1 1/2 +", "A1 2 1/2 *", "A2 2 2/2 -", "B 1 2/2"];
    expect(await announcedItems(bus, app, collapsed)).toEqual(collapsed);

    // Every button of the list says what it does, in Japanese.
    const unnamed = await inPage(app.driver, () =>
      [...document.querySelectorAll('[role="tree"] button, nav button')]
        .filter((button) => !/[\u3040-\u30ff\u4e00-\u9fff]/.test(button.getAttribute("aria-label") ?? button.textContent))
        .map((button) => button.outerHTML.slice(0, 80)),
    );
    expect(unnamed).toEqual([]);
    // The focus moves the current item; the focused parent's row buttons show, and are read.
    await putCaret(app.driver, ids.get("A") ?? "", 0);
    const focusedParent = ["A 1 1/2 + *", "A1 2 1/2", "A2 2 2/2 -", "B 1 2/2"];
    expect(await announcedItems(bus, app, focusedParent)).toEqual(focusedParent);
    expect(bus.windowTexts(app.pid)).toEqual(expect.arrayContaining(["このタスクにズーム", "展開", "todayに絞る", "完了を隠す", "子を表示"]));
  });
});

// The title's lines as laid out (one rectangle per line), the row buttons' box, and the width the
// title has: enough to tell text under a button, a layout that jumps when the buttons show, and a
// title squeezed into a column.
function titleLayout(_: unknown, id: string) {
  const titleElement = document.getElementById("task-" + id) as HTMLElement;
  const buttons = (titleElement.closest("[data-task-row]") as Element).querySelector("[data-row-buttons]") as HTMLElement;
  const text = document.createRange();
  text.selectNodeContents(titleElement);
  const lines = [...text.getClientRects()].map((line) => ({
    left: Math.round(line.left),
    right: Math.round(line.right),
    top: Math.round(line.top),
    bottom: Math.round(line.bottom),
  }));
  const box = buttons.getBoundingClientRect();
  return {
    lines,
    buttons: { left: box.left, right: box.right, top: box.top, bottom: box.bottom },
    titleWidth: titleElement.getBoundingClientRect().width,
    buttonsShown: getComputedStyle(buttons).visibility === "visible",
  };
}

describe("the row buttons beside a long title", () => {
  it("never cover the title's text or caret, move nothing when shown, and a press between them keeps the caret", async () => {
    const app = await launchApp();
    await waitForListOnScreen(app);
    const title = "長いタイトルの終わりまで読めること、そしてキャレットが見えること。".repeat(3);
    const ids = await seedOutline(app, `"${title}" today\n  子\nB`);
    const id = ids.get(title) ?? "";

    // At rest: no pointer over the row, no focus in it.
    xdotool(["mousemove", "0", "0"]);
    await inPage(app.driver, () => {
      (document.activeElement as HTMLElement | null)?.blur();
    });
    await waitForFrame(app.driver);
    const rest = await inPage(app.driver, titleLayout, id);
    expect(rest.buttonsShown).toBe(false);
    // Only the lines beside the buttons are shorter: the lines below use (nearly) the title's
    // whole width, and the title does not wrap into a narrow column.
    const widest = Math.max(...rest.lines.map((line) => line.right - line.left));
    expect(widest).toBeGreaterThan(rest.titleWidth * 0.9);
    expect(rest.lines.some((line) => line.top >= rest.buttons.bottom)).toBe(true);

    for (const look of ["light", "dark"] as const) {
      await setLook(app.driver, look);
      const row = await inPage(app.driver, () => {
        const rect = (document.querySelector("[data-task-row]") as Element).getBoundingClientRect();
        return { x: Math.round(rect.x + rect.width / 2), y: Math.round(rect.y + 6) };
      });
      xdotool(["mousemove", "0", "0"]);
      xdotool(["mousemove", String(row.x), String(row.y)]);
      await putCaret(app.driver, id, title.length);
      await waitForFrame(app.driver);
      const shown = await inPage(app.driver, titleLayout, id);
      // Hovered and focused, the title is laid out exactly as at rest.
      expect(shown.buttonsShown).toBe(true);
      expect(shown.lines).toEqual(rest.lines);
      const under = shown.lines.filter(
        (line) =>
          line.right > shown.buttons.left && line.left < shown.buttons.right && line.bottom > shown.buttons.top && line.top < shown.buttons.bottom,
      );
      expect(under).toEqual([]);
      const sight = await inPage(app.driver, (_, id: string) => {
        const titleElement = document.getElementById("task-" + id) as HTMLElement;
        const caret = getSelection()?.getRangeAt(0).getClientRects()[0];
        const end = document.createRange();
        end.setStart(titleElement.firstChild as Node, titleElement.textContent.length - 1);
        end.setEnd(titleElement.firstChild as Node, titleElement.textContent.length);
        const last = end.getBoundingClientRect();
        const atCaret = caret === undefined ? null : document.elementFromPoint(caret.x - 1, caret.y + caret.height / 2);
        const atLast = document.elementFromPoint(last.x + last.width / 2, last.y + last.height / 2);
        return {
          caretOnTitle: atCaret !== null && titleElement.contains(atCaret),
          lastCharacterOnTitle: atLast !== null && titleElement.contains(atLast),
        };
      }, id);
      expect(sight).toEqual({ caretOnTitle: true, lastCharacterOnTitle: true });
      await saveScreenshot(app, `row-buttons-long-title-${look}`);
    }

    // The gap left of the first button is the buttons' own padding.
    const padding = await inPage(app.driver, () => {
      const rect = (document.querySelector("[data-row-buttons]") as Element).getBoundingClientRect();
      return { x: Math.round(rect.x + 3), y: Math.round(rect.y + rect.height / 2) };
    });
    await clickAt(app.driver, padding);
    const caret = await inPage(app.driver, (_, id: string) => {
      const titleElement = document.getElementById("task-" + id) as HTMLElement;
      const range = getSelection()?.getRangeAt(0);
      return { focused: document.activeElement === titleElement, offset: range?.startOffset ?? -1 };
    }, id);
    expect(caret).toEqual({ focused: true, offset: title.length });
  });
});
