import { useEffect, useState } from "react";

import type { BackupEntry } from "../../storage/backups";
import { softButton } from "./softButton";

export interface BackupHost {
  list: () => Promise<BackupEntry[]>;
  restore: (name: string) => Promise<void>;
  /** After a restore: whatever shows tasks or runs reads them again. */
  onRestored: () => void;
}

function dayText(day: string): string {
  const [year = "", month = "", date = ""] = day.split("-");
  return `${year}年${String(Number(month))}月${String(Number(date))}日`;
}

const focusRing = "focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-task-timer";

// The automatic backups with their days and task counts; a restore asks first, since it
// replaces every task and run (the replaced ones stay as a backup of their own).
export function BackupSection({ backups }: { backups: BackupHost }) {
  const [entries, setEntries] = useState<BackupEntry[] | null>(null);
  const [asking, setAsking] = useState<string | null>(null);
  const [outcome, setOutcome] = useState<"restored" | "failed" | null>(null);
  const [busy, setBusy] = useState(false);

  const read = () =>
    backups.list().then(setEntries, (error: unknown) => {
      console.error("Failed to list the backups:", error);
      setEntries([]);
    });
  useEffect(() => {
    // Read once each time the dialog opens: it is not drawn while closed.
    void read();
  }, []);

  async function restore(name: string) {
    setBusy(true);
    setAsking(null);
    try {
      await backups.restore(name);
      backups.onRestored();
      setOutcome("restored");
    } catch (error) {
      console.error("Failed to restore the backup:", error);
      setOutcome("failed");
    }
    setBusy(false);
    await read();
  }

  if (entries === null) return null;
  return (
    <div className="flex flex-col gap-2 text-sm" data-testid="backup-list">
      {entries.length === 0 && <p className="text-gray-500 dark:text-gray-400">バックアップはまだありません</p>}
      <ul className="flex max-h-56 flex-col gap-1.5 overflow-y-auto">
        {entries.map((entry) => (
          <li key={entry.name} className="rounded-lg bg-gray-100 px-3 py-2 transition-colors dark:bg-gray-900" data-backup={entry.name}>
            <div className="flex items-center gap-2">
              <span className="flex-1">
                {dayText(entry.day)}
                {entry.replaced && <span className="ml-1 text-gray-500 dark:text-gray-400">（復元前）</span>}
                <span className="ml-2 text-gray-500 dark:text-gray-400">
                  {entry.tasks === null ? "読めません" : `タスク ${String(entry.tasks)}件`}
                </span>
              </span>
              <button
                type="button"
                className={`rounded-lg px-3 py-1 ${softButton} ${focusRing}`}
                disabled={busy || entry.tasks === null}
                onClick={() => {
                  setAsking(entry.name);
                }}
              >
                復元
              </button>
            </div>
            {asking === entry.name && (
              <div className="mt-2 flex flex-wrap items-center gap-2" role="alertdialog" aria-label="復元の確認">
                <span className="w-full">今のタスクと履歴をこの日の状態に戻します。今の状態もバックアップに残ります。</span>
                <button
                  type="button"
                  className={`rounded-lg px-3 py-1 ${softButton} ${focusRing}`}
                  onClick={() => void restore(entry.name)}
                >
                  復元する
                </button>
                <button
                  type="button"
                  className={`rounded-lg px-3 py-1 ${softButton} ${focusRing}`}
                  onClick={() => {
                    setAsking(null);
                  }}
                >
                  やめる
                </button>
              </div>
            )}
          </li>
        ))}
      </ul>
      {outcome !== null && (
        <p role="status" className="text-gray-600 dark:text-gray-400">
          {outcome === "restored" ? "復元しました" : "復元できませんでした"}
        </p>
      )}
    </div>
  );
}
