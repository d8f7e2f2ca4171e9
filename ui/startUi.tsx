import { StrictMode, useEffect } from "react";
import { createRoot } from "react-dom/client";

import { removePreference } from "../foundation/preferenceStorage";
import { App } from "./App";
import { installAutomationHandle } from "./automationHandle";
import { createStores, type StoreDependencies, type Stores } from "./createStores";
import { connectDesktop } from "./desktop/connectDesktop";
import type { DesktopHost } from "./desktop/desktopHost";
import { onceAfterPaint, runStartupActions } from "./startup";

// Starts the UI in the root element: makes the stores (which applies the stored theme before
// anything is drawn), draws the main view, and once it is on screen reads the tasks and today's
// history, checks for updates and asks for notification permission.
/** What the UI is started over: the stores' dependencies and the desktop the timers meet. */
export type UiDependencies = StoreDependencies & { desktop: DesktopHost };

export function startUi(root: HTMLElement, dependencies: UiDependencies): Stores {
  // A key an earlier version wrote; nothing reads it any more.
  removePreference("taskListSettings", dependencies.preferences);

  const stores = createStores(dependencies);
  installAutomationHandle(stores);
  connectDesktop(stores, dependencies.desktop);
  const { taskStore, historyStore, updaterStore, syncStore, alerts } = stores;
  const startWhenShown = onceAfterPaint(() => {
    void runStartupActions([
      ["fetchAll", () => taskStore.fetchAll()],
      ["fetchToday", () => historyStore.fetchToday()],
      ["init", () => updaterStore.init()],
      ["initSync", () => syncStore.init()],
      ["ensureNotificationPermission", () => alerts.ensureNotificationPermission()],
    ]);
  });

  function Main() {
    useEffect(startWhenShown, []);
    return <App stores={stores} autostart={dependencies.desktop.autostart} />;
  }

  createRoot(root).render(
    <StrictMode>
      <Main />
    </StrictMode>,
  );
  return stores;
}
