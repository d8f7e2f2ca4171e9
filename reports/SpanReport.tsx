import { useMemo } from "react";

import type { TaskHistory } from "../foundation/records";
import { formatSpan } from "./formatSpan";
import { type Period, periodDays, weekdayIndex } from "./periods";
import { ShareList } from "./ShareList";
import { summarize } from "./summary";
import type { TaskChoices } from "./taskChoices";
import { Totals } from "./Totals";

const WEEKDAYS = ["月", "火", "水", "木", "金", "土", "日"];

// A week or a month: focused time per day as bars (a click opens the day), the span's totals,
// and where the time went, per task and per top-level branch.
export function SpanReport({
  period,
  runs,
  tasks,
  onOpenDay,
}: {
  period: Period;
  runs: readonly TaskHistory[];
  tasks: TaskChoices;
  onOpenDay: (day: string) => void;
}) {
  const summary = useMemo(() => summarize(runs, tasks), [runs, tasks]);
  const days = periodDays(period);
  const highest = Math.max(0, ...days.map((day) => summary.days.get(day)?.focused ?? 0));
  return (
    <div className="flex flex-col gap-5">
      <Totals totals={summary.total} />
      <div className="flex h-48 items-end gap-1 rounded-xl bg-gray-100 px-3 pt-3 pb-1 transition-colors dark:bg-gray-900" data-testid="history-bars">
        {/* Keyed by place, so that the next span reuses the bars. */}
        {days.map((day, index) => {
          const focused = summary.days.get(day)?.focused ?? 0;
          const label = period.kind === "week" ? `${WEEKDAYS[weekdayIndex(day)] ?? ""} ${String(Number(day.slice(8)))}` : String(Number(day.slice(8)));
          return (
            <button
              key={index}
              type="button"
              data-day={day}
              data-focused={focused}
              aria-label={`${day} ${formatSpan(focused)}`}
              title={`${day} ${formatSpan(focused)}`}
              className="group flex h-full min-w-0 flex-1 cursor-pointer flex-col items-center justify-end gap-1 rounded focus-visible:outline-2 focus-visible:outline-task-timer"
              onClick={() => {
                onOpenDay(day);
              }}
            >
              <div
                className="w-full max-w-10 rounded-t bg-task-timer transition-colors group-hover:bg-task-timer-lighten"
                style={{ height: `${String(highest > 0 ? (focused / highest) * 85 : 0)}%` }}
              />
              <span className="text-[10px] text-gray-500 tabular-nums dark:text-gray-400">{label}</span>
            </button>
          );
        })}
      </div>
      <div className="flex gap-6">
        <ShareList heading="タスクごと" shares={summary.perTask} name="per-task" />
        <ShareList heading="大項目ごと" shares={summary.perBranch} name="per-branch" />
      </div>
    </div>
  );
}
