import { invoke } from "../../bridge/client";

// Starting at login is an entry in the user's autostart folder; its presence is the setting.
export function isAutostartEnabled(): Promise<boolean> {
  return invoke<boolean>("autostart", "isEnabled");
}

export function setAutostart(enabled: boolean): Promise<void> {
  return invoke("autostart", "set", { enabled }).then(() => undefined);
}
