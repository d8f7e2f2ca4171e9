import { type ReactNode, useEffect, useRef, useSyncExternalStore } from "react";

import type { SettingsDialogStore } from "../settingsDialogStore";

// One section of the settings dialog. A section with a target name scrolls itself to the top
// of the dialog when the dialog was opened (or is pointed) at that name, and then clears the
// target, so it happens once: scrolling away afterwards is left alone.
export function DialogSection({
  dialog,
  heading,
  targetName,
  children,
}: {
  dialog: SettingsDialogStore;
  heading?: string;
  targetName?: string;
  children?: ReactNode;
}) {
  const { target } = useSyncExternalStore(dialog.subscribe, dialog.getState);
  const section = useRef<HTMLElement>(null);
  useEffect(() => {
    if (targetName === undefined || target !== targetName) return;
    section.current?.scrollIntoView({ behavior: "smooth", block: "start" });
    dialog.clearTarget();
  }, [dialog, target, targetName]);
  return (
    <section ref={section} data-section={targetName}>
      {heading !== undefined && <h3 className="mb-2 text-base font-semibold">{heading}</h3>}
      {children}
    </section>
  );
}
