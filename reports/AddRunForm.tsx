import { useState } from "react";

import type { HistoryStatus, NewTaskHistory } from "../foundation/records";
import { field, plainButton } from "./fieldLook";
import { runFromForm } from "./newRun";
import { STATUS_LABELS } from "./statusLabels";
import type { TaskChoices } from "./taskChoices";

const TYPED = "";

// Adds a run after the fact, for a task of the list or under a typed title.
export function AddRunForm({ day, tasks, onAdd }: { day: string; tasks: TaskChoices; onAdd: (run: NewTaskHistory) => void }) {
  const choices = tasks.list();
  const [taskId, setTaskId] = useState(TYPED);
  const [title, setTitle] = useState("");
  const [start, setStart] = useState("09:00");
  const [minutes, setMinutes] = useState("25");
  const [status, setStatus] = useState<HistoryStatus>("done");
  const task = choices.find((choice) => choice.id === taskId) ?? null;
  const run = runFromForm({ task, title, day, start, minutes, status });
  return (
    <form
      className="flex flex-wrap items-end gap-2 rounded-xl bg-gray-100 p-3 text-sm transition-colors dark:bg-gray-900"
      data-testid="history-add"
      onSubmit={(event) => {
        event.preventDefault();
        if (!run) return;
        onAdd(run);
        setTitle("");
      }}
    >
      <h3 className="w-full font-bold">記録を追加</h3>
      <label className="flex flex-col gap-0.5">
        タスク
        <select
          value={taskId}
          className={`${field} max-w-56 bg-gray-200 dark:bg-gray-800`}
          onChange={(event) => {
            setTaskId(event.target.value);
          }}
        >
          <option value={TYPED}>タイトルを入力</option>
          {choices.map((choice) => (
            <option key={choice.id} value={choice.id}>
              {choice.path.join(" / ")}
            </option>
          ))}
        </select>
      </label>
      {task === null && (
        <label className="flex flex-col gap-0.5">
          タイトル
          <input
            value={title}
            className={`${field} bg-gray-200 dark:bg-gray-800`}
            onChange={(event) => {
              setTitle(event.target.value);
            }}
          />
        </label>
      )}
      <label className="flex flex-col gap-0.5">
        開始
        <input
          type="time"
          value={start}
          className={`${field} bg-gray-200 dark:bg-gray-800`}
          onChange={(event) => {
            setStart(event.target.value);
          }}
        />
      </label>
      <label className="flex flex-col gap-0.5">
        長さ（分）
        <input
          type="number"
          min={1}
          step="any"
          value={minutes}
          className={`${field} w-20 bg-gray-200 text-right dark:bg-gray-800`}
          onChange={(event) => {
            setMinutes(event.target.value);
          }}
        />
      </label>
      <label className="flex flex-col gap-0.5">
        結果
        <select
          value={status}
          className={`${field} bg-gray-200 dark:bg-gray-800`}
          onChange={(event) => {
            const chosen = STATUS_LABELS.find(([value]) => value === event.target.value);
            if (chosen) setStatus(chosen[0]);
          }}
        >
          {STATUS_LABELS.map(([value, label]) => (
            <option key={value} value={value}>
              {label}
            </option>
          ))}
        </select>
      </label>
      <button type="submit" className={plainButton} disabled={!run}>
        追加
      </button>
    </form>
  );
}
