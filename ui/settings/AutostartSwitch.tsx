import { useEffect, useState } from "react";

import { Switch } from "./Switch";

/** Starting at login, as the host keeps it: an entry in the user's autostart folder. */
export interface Autostart {
  isEnabled: () => Promise<boolean>;
  set: (enabled: boolean) => Promise<void>;
}

// The switch shows the entry as it is on disk: read when the dialog opens, and again after each
// change, so a change that failed shows as not made.
export function AutostartSwitch({ autostart }: { autostart: Autostart }) {
  const [enabled, setEnabled] = useState<boolean | null>(null);
  useEffect(() => {
    let current = true;
    autostart
      .isEnabled()
      .then((value) => {
        if (current) setEnabled(value);
      })
      .catch((error: unknown) => {
        console.error("Reading the autostart entry failed:", error);
      });
    return () => {
      current = false;
    };
  }, [autostart]);
  return (
    <Switch
      label="ログイン時に起動"
      on={enabled === true}
      disabled={enabled === null}
      onChange={(on) => {
        autostart
          .set(on)
          .catch((error: unknown) => {
            console.error("Changing the autostart entry failed:", error);
          })
          .then(() => autostart.isEnabled())
          .then(setEnabled)
          .catch((error: unknown) => {
            console.error("Reading the autostart entry failed:", error);
          });
      }}
    />
  );
}
