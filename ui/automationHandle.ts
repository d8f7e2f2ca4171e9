import type { Stores } from "./createStores";

declare global {
  interface Window {
    __nuboStores?: Record<string, unknown>;
  }
}

// Only a window driven by WebDriver, which the test build alone allows, hands its stores to the
// end-to-end suites, for steps the views do not offer (a run of a listed task before the list
// view exists, many history records at once). The product never sets navigator.webdriver.
export function installAutomationHandle(stores: Stores): void {
  if (!navigator.webdriver) return;
  const { historyStore, settingsStore, taskStore, taskTimerStore, pomodoroStore, awayStore, updaterStore, reportStore } = stores;
  window.__nuboStores = { historyStore, settingsStore, taskStore, taskTimerStore, pomodoroStore, awayStore, updaterStore, reportStore };
}
