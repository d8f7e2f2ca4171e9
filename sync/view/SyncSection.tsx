import { useEffect, useState, useSyncExternalStore } from "react";

import { syncErrorText } from "../syncErrors";
import type { SyncStore } from "../syncStore";
import { ConflictList } from "./ConflictList";
import { ConnectForm } from "./ConnectForm";
import { alertText, button, quiet } from "./look";
import { NewSyncQuestion } from "./NewSyncQuestion";
import { momentText } from "./syncTimes";

// The settings dialog's sync section: the form while this device syncs nowhere, otherwise where
// it syncs, how the last pass went, the conflicts to review and the way out.
export function SyncSection({ sync }: { sync: SyncStore }) {
  const { status, conflicts, busy, failure, newSyncAsked } = useSyncExternalStore(sync.subscribe, sync.getState);
  const [asking, setAsking] = useState(false);
  useEffect(() => {
    // Read each time the dialog opens (it is not drawn while closed), and after connecting.
    if (status.connected) void sync.readConflicts();
  }, [sync, status.connected]);
  useEffect(() => sync.clearFailure, [sync]);

  const shownFailure = failure ?? (status.state === "error" ? status.error : null);
  const failureLine = shownFailure !== null && (
    <p role="alert" className={alertText}>
      {syncErrorText(shownFailure)}
    </p>
  );

  if (!status.connected) {
    return (
      <div className="flex flex-col gap-3 text-sm" data-testid="sync-section">
        <ConnectForm sync={sync} busy={busy} />
        {newSyncAsked !== null && busy === null ? <NewSyncQuestion sync={sync} /> : failureLine}
      </div>
    );
  }
  const syncing = busy === "syncing" || status.state === "syncing";
  return (
    <div className="flex flex-col gap-3 text-sm" data-testid="sync-section">
      <dl className="grid grid-cols-[auto_1fr] gap-x-3 gap-y-1">
        <dt className={quiet}>同期先</dt>
        <dd className="min-w-0 truncate" title={status.location ?? ""}>
          {status.kind === "folder" ? "フォルダー" : "WebDAV"} {status.location}
        </dd>
        {status.user !== null && status.user !== "" && (
          <>
            <dt className={quiet}>アカウント</dt>
            <dd className="min-w-0 truncate">{status.user}</dd>
          </>
        )}
        <dt className={quiet}>最終同期</dt>
        <dd data-testid="sync-last">
          {status.lastSyncedAt === null ? "まだ同期していません" : momentText(status.lastSyncedAt)}
        </dd>
      </dl>
      {failureLine}
      <div className="flex flex-wrap gap-2">
        <button
          type="button"
          className={button}
          disabled={syncing || busy !== null}
          onClick={() => void sync.syncNow()}
        >
          {syncing ? "同期中…" : "今すぐ同期"}
        </button>
        <button
          type="button"
          className={button}
          disabled={busy !== null}
          aria-expanded={asking}
          onClick={() => {
            setAsking(true);
          }}
        >
          接続を解除
        </button>
      </div>
      {asking && (
        <div className="flex flex-wrap items-center gap-2" role="alertdialog" aria-label="接続解除の確認">
          <span className="w-full">この端末の同期を止めます。タスクと履歴はこの端末に残ります。</span>
          <button
            type="button"
            className={button}
            onClick={() => {
              setAsking(false);
              void sync.disconnect();
            }}
          >
            解除する
          </button>
          <button
            type="button"
            className={button}
            onClick={() => {
              setAsking(false);
            }}
          >
            やめる
          </button>
        </div>
      )}
      <div className="flex flex-col gap-1.5">
        <h4 className="font-semibold">競合</h4>
        {conflicts !== null && (
          <ConflictList conflicts={conflicts} busy={busy} onRestore={(id) => void sync.restoreConflict(id)} />
        )}
      </div>
    </div>
  );
}
