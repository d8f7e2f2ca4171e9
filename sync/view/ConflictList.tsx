import type { SyncConflict } from "../syncHost";
import type { SyncBusy } from "../syncStore";
import { button, quiet } from "./look";
import { momentText } from "./syncTimes";

// The field names as the list and the history view call them.
const FIELD_NAMES: Readonly<Record<string, string>> = {
  title: "タイトル",
  parent: "親タスク",
  position: "並び順",
  done: "完了",
  today: "今日",
  exists: "タスクの有無",
  task_id: "タスク",
  status: "結果",
  target_time: "目標時間",
  elapsed_time: "経過時間",
  title_snapshot: "タイトル",
};

// Whether the row is there is told as "1" or "0".
function valueText(field: string, value: string | null): string {
  if (value === null || value === "") return "（なし）";
  if (field === "exists") return value === "1" ? "あり" : "削除";
  return value;
}

// The values the merge overwrote, newest first. Restoring one writes it as a new edit of this
// device, so it reaches the other devices like any edit.
export function ConflictList({
  conflicts,
  busy,
  onRestore,
}: {
  conflicts: readonly SyncConflict[];
  busy: SyncBusy;
  onRestore: (id: string) => void;
}) {
  if (conflicts.length === 0) return <p className={quiet}>競合はありません</p>;
  return (
    <ul className="flex max-h-56 flex-col gap-1.5 overflow-y-auto" aria-label="競合" data-testid="sync-conflicts">
      {conflicts.map((conflict) => (
        <li
          key={conflict.id}
          className="rounded-lg bg-gray-100 px-3 py-2 transition-colors dark:bg-gray-900"
          data-conflict={conflict.id}
        >
          <div className="flex items-center gap-2">
            <span className="min-w-0 flex-1 truncate font-medium" title={conflict.title}>
              {conflict.title === "" ? "（無題）" : conflict.title}
            </span>
            <span className={`shrink-0 text-xs ${quiet}`}>{momentText(conflict.at)}</span>
          </div>
          <div className="mt-1 flex items-center gap-2">
            <span className="min-w-0 flex-1 break-words">
              <span className={quiet}>{FIELD_NAMES[conflict.field] ?? conflict.field}: </span>
              <span className="line-through decoration-gray-400">{valueText(conflict.field, conflict.lostValue)}</span>
              <span className={quiet}> → </span>
              {valueText(conflict.field, conflict.keptValue)}
            </span>
            <button
              type="button"
              className={`shrink-0 ${button}`}
              disabled={busy !== null}
              aria-label={`${conflict.title}の${FIELD_NAMES[conflict.field] ?? conflict.field}を元に戻す`}
              onClick={() => {
                onRestore(conflict.id);
              }}
            >
              元に戻す
            </button>
          </div>
        </li>
      ))}
    </ul>
  );
}
