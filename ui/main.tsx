import { StrictMode } from "react";
import { createRoot } from "react-dom/client";

import { App } from "./App";
import { exposeToAutomation } from "./automation";
import { webPreferenceStorage } from "./preferenceStorage";
import { runStartupActions } from "./startup";
import { alerts, settingsStore, taskStore } from "./stores";
import "./index.css";

// A key an earlier version wrote; nothing reads it any more.
try {
  webPreferenceStorage()?.removeItem("taskListSettings");
} catch (error) {
  console.warn("Could not remove an obsolete preference:", error);
}

exposeToAutomation({ settingsStore, taskStore });

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
  // After the first frame of the main view, once only (StrictMode's double effects would
  // start them twice).
  requestAnimationFrame(() => {
    void runStartupActions([
      ["fetchAll", () => taskStore.fetchAll()],
      ["ensureNotificationPermission", () => alerts.ensureNotificationPermission()],
    ]);
  });
}
