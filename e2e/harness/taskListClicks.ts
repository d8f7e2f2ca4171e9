import type { WebDriver } from "selenium-webdriver";

import { inPage, waitForFrame } from "./page";

/**
 * Clicks a button of the task list by its text or accessible label: of the row with that title
 * (its row buttons, its chevron, or the marker of its hidden children), or without a row, of the
 * filter bar or the top-level marker. The pointer rests on the row first, as a person's would,
 * since row buttons show only under the pointer.
 */
export async function clickInList(driver: WebDriver, label: string, rowTitle?: string): Promise<void> {
  const found = await inPage(
    driver,
    (_, label: string, rowTitle: string | null): [Element, Element] | null => {
      const named = (button: Element) => button.getAttribute("aria-label") === label || button.textContent.trim() === label;
      if (rowTitle === null) {
        const button = [...document.querySelectorAll("button")].find(
          (b) => named(b) && !b.closest("[data-task-row]") && (b.closest("[data-hidden-marker-row]")?.getAttribute("data-level") ?? "1") === "1",
        );
        return button ? [button, button] : null;
      }
      const row = [...document.querySelectorAll("[data-task-row]")].find((r) => r.querySelector('[id^="task-"]')?.textContent === rowTitle);
      if (!row) return null;
      const marker = row.nextElementSibling?.hasAttribute("data-task-row") ? null : row.nextElementSibling;
      const button = [...row.querySelectorAll("button"), ...(marker ? marker.querySelectorAll("button") : [])].find(named);
      return button ? [row, button] : null;
    },
    label,
    rowTitle ?? null,
  );
  if (found === null) throw new Error(`no button "${label}"${rowTitle === undefined ? "" : ` on "${rowTitle}"`}`);
  const [hover, button] = found;
  // From the window's corner first: a page loaded under a resting pointer has no hover yet,
  // and a move to where the pointer already is sends no event.
  await driver.actions({ async: true }).move({ x: 0, y: 0 }).move({ origin: hover }).perform();
  await button.click();
  await waitForFrame(driver);
}
