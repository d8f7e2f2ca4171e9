import "./index.css";

import { StrictMode, useEffect } from "react";
import { createRoot } from "react-dom/client";

import { App } from "./App";
import "./automationHandle";
import { removePreference } from "../foundation/preferenceStorage";
import { onceAfterPaint, runStartupActions } from "./startup";
// Creating the stores, in their fixed order, applies the stored theme before anything is drawn.
import { alerts, historyStore, taskStore, updaterStore } from "./stores";

// A key an earlier version wrote; nothing reads it any more.
removePreference("taskListSettings");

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
  return <App />;
}

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      <Main />
    </StrictMode>,
  );
}
