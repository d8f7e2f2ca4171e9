import { type ComponentType, useEffect, useRef, useSyncExternalStore } from "react";

import { ChevronGlyph, CrossGlyph } from "../foundation/glyphs";
import type { TaskHistory } from "../foundation/records";
import { DayReport } from "./DayReport";
import { ExportBar } from "./ExportBar";
import type { ExportStore } from "./export/exportStore";
import { addDays, isDayKey, type Period, type PeriodKind } from "./periods";
import type { ReportStore } from "./reportStore";
import { SpanReport } from "./SpanReport";
import type { TaskChoices } from "./taskChoices";
import { YearReport } from "./YearReport";

const KINDS: readonly (readonly [PeriodKind, string])[] = [
  ["day", "日"],
  ["week", "週"],
  ["month", "月"],
  ["year", "年"],
];

import { focusRing } from "./fieldLook";
const current = "bg-gray-500 text-white dark:text-gray-200";
const other = "bg-gray-300 hover:bg-gray-400 dark:bg-gray-700 dark:hover:bg-gray-600";

function periodTitle(period: Period): string {
  const [year = "", month = "", day = ""] = period.first.split("-");
  const last = addDays(period.end, -1).split("-");
  switch (period.kind) {
    case "day":
      return `${year}年${String(Number(month))}月${String(Number(day))}日`;
    case "week":
      return `${year}年${String(Number(month))}月${String(Number(day))}日〜${String(Number(last[1]))}月${String(Number(last[2]))}日`;
    case "month":
      return `${year}年${String(Number(month))}月`;
    case "year":
      return `${year}年`;
  }
}

export interface HistoryViewProps {
  reports: ReportStore;
  exporter: ExportStore;
  tasks: TaskChoices;
  /** Draws one day's runs as today's history draws them. */
  DaySquares: ComponentType<{ runs: readonly TaskHistory[] }>;
  /** Undoes or redoes a step of the undo history if the press is one of its keys; whether it was. */
  walkUndo: (press: KeyboardEvent) => boolean;
}

// A field keeps its own undo of what is typed in it.
const typesText = (target: EventTarget) =>
  target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement || (target instanceof HTMLElement && target.isContentEditable);

// Every recorded day over the window: one day with its runs and their corrections, a week or a
// month as bars and shares, a year as a grid of days. Escape or the close button leaves it; the
// undo keys walk the same history as in the main view, corrections included.
export function HistoryView({ reports, exporter, tasks, DaySquares, walkUndo }: HistoryViewProps) {
  const state = useSyncExternalStore(reports.subscribe, reports.getState);
  const dialog = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (state.isOpen) dialog.current?.focus();
  }, [state.isOpen]);
  if (!state.isOpen) return null;
  const { period, runs, dayTotals, shown } = state;
  const ready = shown?.first === period.first && shown.kind === period.kind;
  return (
    <div data-testid="history-view-overlay" className="fixed inset-0 z-40 flex items-center justify-center bg-black/50">
      <div
        ref={dialog}
        role="dialog"
        aria-modal="true"
        aria-labelledby="history-view-title"
        tabIndex={-1}
        data-testid="history-view"
        className="flex h-[90vh] w-[min(960px,94vw)] flex-col rounded-2xl bg-gray-200 p-6 shadow-2xl outline-none transition-colors dark:bg-surface-dark"
        onKeyDown={(event) => {
          if (event.key === "Escape") {
            event.stopPropagation();
            reports.close();
          } else if (!typesText(event.target) && walkUndo(event.nativeEvent)) {
            event.preventDefault();
          }
        }}
      >
        <div className="mb-4 flex flex-wrap items-center gap-3">
          <h2 id="history-view-title" className="text-lg font-bold">
            履歴
          </h2>
          <div className="flex gap-1" role="group" aria-label="表示の単位">
            {KINDS.map(([kind, label]) => (
              <button
                key={kind}
                type="button"
                aria-pressed={kind === period.kind}
                data-kind={kind}
                className={`cursor-pointer rounded-lg px-3 py-1 text-sm font-medium transition-colors select-none ${focusRing} ${kind === period.kind ? current : other}`}
                onClick={() => {
                  reports.show(kind);
                }}
              >
                {label}
              </button>
            ))}
          </div>
          <div className="flex items-center gap-1">
            <button
              type="button"
              aria-label="前へ"
              data-testid="history-previous"
              className={`cursor-pointer rounded p-1 transition-colors hover:bg-gray-300 dark:hover:bg-gray-700 ${focusRing}`}
              onClick={() => {
                reports.step(-1);
              }}
            >
              <ChevronGlyph size={18} className="rotate-180" />
            </button>
            <span data-testid="history-period" className="min-w-40 text-center text-sm font-medium">
              {periodTitle(period)}
            </span>
            <button
              type="button"
              aria-label="次へ"
              data-testid="history-next"
              className={`cursor-pointer rounded p-1 transition-colors hover:bg-gray-300 dark:hover:bg-gray-700 ${focusRing}`}
              onClick={() => {
                reports.step(1);
              }}
            >
              <ChevronGlyph size={18} />
            </button>
          </div>
          <input
            type="date"
            aria-label="日付を選ぶ"
            data-testid="history-date"
            value={period.first}
            className={`rounded-lg bg-gray-100 px-2 py-1 text-sm dark:bg-gray-900 ${focusRing}`}
            onChange={(event) => {
              if (isDayKey(event.target.value)) reports.show(period.kind, event.target.value);
            }}
          />
          <button
            type="button"
            aria-label="閉じる"
            className={`ml-auto cursor-pointer rounded p-1 transition-colors hover:bg-gray-300 dark:hover:bg-gray-700 ${focusRing}`}
            onClick={reports.close}
          >
            <CrossGlyph size={20} />
          </button>
        </div>
        {/* The span last read stays drawn until the next one has been read: the report then
            changes in place rather than being taken down and built again from nothing. */}
        <div className="min-h-0 flex-1 overflow-y-auto" data-testid="history-body" data-ready={ready}>
          {shown?.kind === "day" && (
            <DayReport day={shown.first} runs={runs} reports={reports} tasks={tasks} DaySquares={DaySquares} />
          )}
          {(shown?.kind === "week" || shown?.kind === "month") && (
            <SpanReport period={shown} runs={runs} tasks={tasks} onOpenDay={(day) => { reports.show("day", day); }} />
          )}
          {shown?.kind === "year" && (
            <YearReport period={shown} dayTotals={dayTotals} onOpenDay={(day) => { reports.show("day", day); }} />
          )}
        </div>
        <ExportBar exporter={exporter} />
      </div>
    </div>
  );
}
