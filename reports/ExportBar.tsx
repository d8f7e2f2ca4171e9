import { useState, useSyncExternalStore } from "react";

import type { ExportOutcome, ExportStore } from "./export/exportStore";
import { plainButton } from "./fieldLook";

const OUTCOMES: Record<Exclude<ExportOutcome, null>, string> = {
  exported: "書き出しました",
  imported: "読み込みました",
  exportFailed: "書き出せませんでした",
  importFailed: "読み込めませんでした",
};

// Exports of every run (CSV) or of everything (JSON), and the import of such a JSON file, which
// replaces every task and run and so asks first.
export function ExportBar({ exporter }: { exporter: ExportStore }) {
  const { busy, outcome } = useSyncExternalStore(exporter.subscribe, exporter.getState);
  const [confirming, setConfirming] = useState(false);
  return (
    <div className="mt-4 flex flex-wrap items-center gap-2 border-t-2 border-gray-300 pt-3 text-sm dark:border-gray-700" data-testid="history-export">
      <button type="button" className={plainButton} disabled={busy} onClick={() => void exporter.exportCsv()}>
        CSVで書き出す
      </button>
      <button type="button" className={plainButton} disabled={busy} onClick={() => void exporter.exportJson()}>
        JSONで書き出す
      </button>
      {confirming ? (
        <>
          <span>今のタスクと履歴はすべて置き換わります。</span>
          <button
            type="button"
            className={plainButton}
            disabled={busy}
            onClick={() => {
              setConfirming(false);
              void exporter.importJson();
            }}
          >
            ファイルを選ぶ
          </button>
          <button
            type="button"
            className={plainButton}
            onClick={() => {
              setConfirming(false);
            }}
          >
            やめる
          </button>
        </>
      ) : (
        <button
          type="button"
          className={plainButton}
          disabled={busy}
          onClick={() => {
            setConfirming(true);
          }}
        >
          JSONを読み込む
        </button>
      )}
      {outcome !== null && (
        <span role="status" className="ml-auto text-gray-600 dark:text-gray-400" data-testid="history-export-outcome">
          {OUTCOMES[outcome]}
        </span>
      )}
    </div>
  );
}
