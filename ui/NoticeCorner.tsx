import type { ReactNode } from "react";
import { createPortal } from "react-dom";

// The bottom right corner where the cards show: at the level of the document body, above every
// other element, the settings dialog included. The cards stack upwards from the corner, so one
// that comes later (the question after an absence) never covers nor moves the one already there
// (the update notice).
export function NoticeCorner({ children }: { children: ReactNode }) {
  return createPortal(<div className="fixed right-4 bottom-4 z-[100] flex flex-col items-end gap-3">{children}</div>, document.body);
}
