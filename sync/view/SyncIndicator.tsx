import { useSyncExternalStore } from "react";

import type { SyncStore } from "../syncStore";
import { focusRing } from "./look";

// A small mark at the corner of the settings button while a pass runs or after one failed;
// nothing otherwise. It floats over the corner, so showing it moves nothing. The error mark
// opens the sync section, where the cause is spelled out.
export function SyncIndicator({ sync, openSection }: { sync: SyncStore; openSection: () => void }) {
  const { status, busy } = useSyncExternalStore(sync.subscribe, sync.getState);
  if (!status.connected) return null;
  const pill = "absolute top-1 right-5 rounded-full px-2 py-0.5 text-xs font-medium shadow";
  if (status.state === "error") {
    return (
      <button
        type="button"
        className={`${pill} cursor-pointer bg-red-600 text-white dark:bg-red-500 ${focusRing}`}
        onClick={openSection}
      >
        同期エラー
      </button>
    );
  }
  if (status.state === "syncing" || busy === "syncing") {
    return (
      <span role="status" className={`${pill} bg-task-timer text-white`}>
        同期中
      </span>
    );
  }
  return null;
}
