import { formatSpan } from "./formatSpan";
import type { Period } from "./periods";
import { type DayTotalsRow, totalsOfDays } from "./summary";
import { Totals } from "./Totals";
import { shadeLevel, yearCells } from "./yearGrid";

const SHADES = [
  "bg-gray-300 dark:bg-gray-700",
  "bg-task-timer/25",
  "bg-task-timer/50",
  "bg-task-timer/75",
  "bg-task-timer",
];
// A year as one cell per day shaded by focused time; hovering names the day and its time, a
// click opens the day.
export function YearReport({
  period,
  dayTotals,
  onOpenDay,
}: {
  period: Period;
  dayTotals: readonly DayTotalsRow[];
  onOpenDay: (day: string) => void;
}) {
  const summary = totalsOfDays(dayTotals);
  const cells = yearCells(period);
  const months = cells.filter((cell) => cell.day.endsWith("-01"));
  const columns = (cells.at(-1)?.column ?? 0) + 1;
  return (
    <div className="flex flex-col gap-5">
      <Totals totals={summary.total} />
      <div className="rounded-xl bg-gray-100 p-4 transition-colors dark:bg-gray-900">
        <div className="relative h-4 text-[10px] text-gray-500 dark:text-gray-400">
          {months.map((cell, index) => (
            <span key={index} className="absolute" style={{ left: `${String((cell.column / columns) * 100)}%` }}>
              {`${String(Number(cell.day.slice(5, 7)))}月`}
            </span>
          ))}
        </div>
        {/* The grid takes the width there is: a column per week, a row per weekday. */}
        <div
          className="grid gap-[2px]"
          style={{ gridTemplateColumns: `repeat(${String(columns)}, minmax(0, 1fr))` }}
          data-testid="history-year"
        >
          {cells.map((cell, index) => {
            const focused = summary.days.get(cell.day)?.focused ?? 0;
            const tip = `${cell.day} ${formatSpan(focused)}`;
            // Keyed by place, so that the next year reuses the cells and only restyles them.
            return (
              <div
                key={index}
                role="img"
                aria-label={tip}
                title={tip}
                data-day={cell.day}
                data-level={shadeLevel(focused)}
                className={`aspect-square cursor-pointer rounded-sm hover:outline-2 hover:outline-gray-500 ${SHADES[shadeLevel(focused)] ?? ""}`}
                style={{ gridColumn: cell.column + 1, gridRow: cell.row + 1 }}
                onClick={() => {
                  onOpenDay(cell.day);
                }}
              />
            );
          })}
        </div>
      </div>
    </div>
  );
}
