import { useState } from "react";

import type { RunCorrection, TaskHistory } from "../foundation/records";
import { field, plainButton } from "./fieldLook";
import { runTitles, type TaskPaths } from "./runPath";
import { isHistoryStatus, STATUS_LABELS } from "./statusLabels";

function localTime(timestamp: string): string {
  const date = new Date(timestamp);
  return `${String(date.getHours()).padStart(2, "0")}:${String(date.getMinutes()).padStart(2, "0")}`;
}

// One recorded run with its corrections: its status and length saved together, or the run
// deleted after a second press.
export function RunRow({
  run,
  tasks,
  onCorrect,
  onRemove,
}: {
  run: TaskHistory;
  tasks: TaskPaths;
  onCorrect: (correction: RunCorrection) => void;
  onRemove: () => void;
}) {
  const storedMinutes = String(Math.round((run.elapsed_time / 60) * 10) / 10);
  const [status, setStatus] = useState(run.status);
  const [minutes, setMinutes] = useState(storedMinutes);
  const [confirming, setConfirming] = useState(false);
  const minutesValue = Number(minutes);
  const valid = minutes.trim() !== "" && Number.isFinite(minutesValue) && minutesValue >= 0;
  const changed = status !== run.status || minutes !== storedMinutes;
  const { title, ancestors } = runTitles(run, tasks);
  return (
    <li className="flex items-center gap-2 rounded-lg bg-gray-100 px-3 py-1.5 text-sm transition-colors dark:bg-gray-900" data-testid="history-run" data-run-id={run.id}>
      <span className="w-12 shrink-0 text-gray-500 tabular-nums dark:text-gray-400">{localTime(run.created_at)}</span>
      <span className="min-w-0 flex-1 truncate">{[...ancestors, title].join(" / ")}</span>
      <select
        aria-label="結果"
        value={status}
        className={field}
        onChange={(event) => {
          if (isHistoryStatus(event.target.value)) setStatus(event.target.value);
        }}
      >
        {STATUS_LABELS.map(([value, label]) => (
          <option key={value} value={value}>
            {label}
          </option>
        ))}
      </select>
      <label className="flex items-center gap-1">
        <input
          type="number"
          min={0}
          step="any"
          aria-label="長さ（分）"
          value={minutes}
          className={`${field} w-20 text-right`}
          onChange={(event) => {
            setMinutes(event.target.value);
          }}
        />
        分
      </label>
      <button
        type="button"
        className={plainButton}
        disabled={!changed || !valid}
        onClick={() => {
          // An untouched length keeps its stored seconds, fractions included.
          const elapsedTime = minutes === storedMinutes ? run.elapsed_time : minutesValue * 60;
          onCorrect({ status, elapsedTime });
        }}
      >
        保存
      </button>
      {confirming ? (
        <>
          <button type="button" className={`${plainButton} text-red-700 dark:text-red-300`} onClick={onRemove}>
            削除する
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
          onClick={() => {
            setConfirming(true);
          }}
        >
          削除
        </button>
      )}
    </li>
  );
}
