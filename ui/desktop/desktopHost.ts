import type { PresenceNow, PresenceWatch } from "../../host/desktop/presence";
import type { Autostart } from "../settings/AutostartSwitch";
import type { StatusIconItemId, StatusIconView } from "../../host/desktop/statusIcon";

/** The desktop as the host offers it: presence, the status icon, and starting at login. */
export interface DesktopHost {
  autostart: Autostart;
  watchPresence: (watch: PresenceWatch) => Promise<PresenceNow>;
  onAway: (listener: (since: number) => void) => () => void;
  onBack: (listener: (at: number) => void) => () => void;
  showStatusIcon: (view: StatusIconView) => Promise<void>;
  onStatusIconItem: (listener: (id: StatusIconItemId) => void) => () => void;
}
