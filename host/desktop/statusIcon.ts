import { invoke, listen } from "../../bridge/client";

export type StatusIconItemId = "showWindow" | "taskRun" | "pomodoro" | "quit";

export interface StatusIconItem {
  id: StatusIconItemId;
  text: string;
  enabled: boolean;
}

/** What the status icon shows: a label beside the icon ("" for none) and its menu, in order. */
export interface StatusIconView {
  label: string;
  items: StatusIconItem[];
}

// The host shows Nubo's icon in the desktop's status area, where there is one. "showWindow"
// and "quit" it carries out itself; the other items come back to the page.
export function showStatusIcon(view: StatusIconView): Promise<void> {
  return invoke("statusIcon", "update", { ...view }).then(() => undefined);
}

export function onStatusIconItem(listener: (id: StatusIconItemId) => void): () => void {
  return listen("statusIcon:activated", (payload) => {
    listener((payload as { id: StatusIconItemId }).id);
  });
}
