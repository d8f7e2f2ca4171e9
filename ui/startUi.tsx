import { StrictMode, useEffect } from "react";
import { createRoot } from "react-dom/client";

import { removePreference } from "../foundation/preferenceStorage";
import { App } from "./App";
import { installAutomationHandle } from "./automationHandle";
import { createStores, type StoreDependencies, type Stores } from "./createStores";
import { onceAfterPaint, runStartupActions } from "./startup";

// Starts the UI in the root element: makes the stores (which applies the stored theme before
// anything is drawn), draws the main view, and once it is on screen reads the tasks and today's
// history, checks for updates and asks for notification permission.
export function startUi(root: HTMLElement, dependencies: StoreDependencies): Stores {
  // A key an earlier version wrote; nothing reads it any more.
  removePreference("taskListSettings", dependencies.preferences);

  const stores = createStores(dependencies);
  installAutomationHandle(stores);
  const { taskStore, historyStore, updaterStore, alerts } = stores;
  const startWhenShown = onceAfterPaint(() => {
    void runStartupActions([
      ["fetchAll", () => taskStore.fetchAll()],
      ["fetchToday", () => historyStore.fetchToday()],
      ["init", () => updaterStore.init()],
      ["ensureNotificationPermission", () => alerts.ensureNotificationPermission()],
    ]);
  });

  function Main() {
    useEffect(startWhenShown, []);
    return <App stores={stores} />;
  }

  createRoot(root).render(
    <StrictMode>
      <Main />
    </StrictMode>,
  );
  return stores;
}
