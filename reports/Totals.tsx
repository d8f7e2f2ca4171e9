import { formatSpan } from "./formatSpan";
import type { DayTotals } from "./summary";

// The three figures every span leads with.
export function Totals({ totals }: { totals: DayTotals }) {
  const figures: readonly (readonly [string, string, string])[] = [
    ["focused", "集中時間", formatSpan(totals.focused)],
    ["pomodoro", "ポモドーロ", `${String(totals.pomodoroWork)}回`],
    ["done", "完了", `${String(totals.done)}件`],
  ];
  return (
    <dl className="flex gap-3" data-testid="history-totals">
      {figures.map(([name, label, value]) => (
        <div key={name} className="flex-1 rounded-xl bg-gray-100 px-4 py-2 transition-colors dark:bg-gray-900">
          <dt className="text-xs text-gray-500 dark:text-gray-400">{label}</dt>
          <dd className="text-lg font-bold" data-figure={name}>
            {value}
          </dd>
        </div>
      ))}
    </dl>
  );
}
