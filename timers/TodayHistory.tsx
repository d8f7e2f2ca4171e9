import { type ReactNode, useLayoutEffect, useRef, useState, useSyncExternalStore } from "react";

import type { TaskHistory } from "../foundation/records";
import { formatDuration } from "./formatDuration";
import type { HistoryStore } from "./historyStore";
import { blockSize, squarePlace } from "./historyLayout";
import "./history.css";

const LOOKS: Record<string, { label: string; colour: string } | undefined> = {
  done: { label: "完了", colour: "bg-done" },
  not_done: { label: "未完了", colour: "bg-not-done" },
  pomodoro_work: { label: "ポモドーロ 作業", colour: "bg-pomodoro-work" },
  pomodoro_break: { label: "休憩", colour: "bg-pomodoro-break" },
};

// The box is 220 px wide in its 256 px column; the squares stand 12 px in from either side.
const DEFAULT_AREA_WIDTH = 196;

function ancestorTitles(snapshot: string): string[] {
  try {
    const titles: unknown = JSON.parse(snapshot);
    return Array.isArray(titles) ? titles.filter((title): title is string => typeof title === "string") : [];
  } catch {
    return [];
  }
}

function Square({
  history,
  side,
  left,
  bottom,
  dropsIn,
}: {
  history: TaskHistory;
  side: number;
  left: number;
  bottom: number;
  dropsIn: boolean;
}) {
  const look = LOOKS[history.status];
  const ancestors = ancestorTitles(history.ancestor_titles_snapshot);
  return (
    <div
      className="group absolute transition-all duration-300 hover:z-10"
      style={{ left, bottom, width: side, height: side }}
      data-testid="history-square"
      data-status={history.status}
    >
      <div className={`size-full ${dropsIn ? "history-drop-in" : ""}`}>
        <div
          className={`size-full cursor-pointer rounded transition-transform group-hover:scale-125 ${look?.colour ?? "bg-gray-400"}`}
        />
      </div>
      <div
        role="tooltip"
        className="pointer-events-none absolute bottom-full left-1/2 z-20 mb-2 hidden -translate-x-1/2 rounded bg-gray-800 px-2 py-1 text-xs whitespace-nowrap text-white shadow-lg group-hover:block dark:bg-gray-700 dark:text-gray-200"
      >
        {ancestors.length > 0 && <div className="text-[10px] text-gray-400">{ancestors.join(" / ")}</div>}
        <div>{history.title_snapshot}</div>
        <div className="text-[10px] text-gray-400">{`${formatDuration(history.elapsed_time)} · ${look?.label ?? ""}`}</div>
      </div>
    </div>
  );
}

// Runs as a heap of squares growing from the floor line up. Squares from `dropsInFrom` on may
// drop in, and only the newest does.
export function RunSquares({ runs, dropsInFrom = null }: { runs: readonly TaskHistory[]; dropsInFrom?: number | null }) {
  const area = useRef<HTMLDivElement>(null);
  const [areaWidth, setAreaWidth] = useState(DEFAULT_AREA_WIDTH);
  useLayoutEffect(() => {
    const element = area.current;
    if (!element || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => {
      setAreaWidth(element.clientWidth);
    });
    observer.observe(element);
    return () => {
      observer.disconnect();
    };
  }, []);

  const side = blockSize(runs.length);
  const last = runs.length - 1;
  return (
    <div className="relative h-[150px] rounded-xl bg-gray-100 transition-colors dark:bg-gray-900" data-testid="history-box">
      <div className="absolute inset-x-3 bottom-3 h-1 rounded-full bg-gray-300 transition-colors dark:bg-gray-700" />
      <div ref={area} className="absolute inset-x-3 bottom-5 h-0">
        {runs.map((record, index) => (
          <Square
            key={record.id}
            history={record}
            side={side}
            {...squarePlace(index, side, areaWidth)}
            dropsIn={dropsInFrom !== null && index >= dropsInFrom && index === last}
          />
        ))}
      </div>
    </div>
  );
}

// Today's runs; only a run that ends while the window is open drops in. What the shell hands
// in stands beside the heading.
export function TodayHistory({
  history,
  children,
}: {
  history: Pick<HistoryStore, "getState" | "subscribe">;
  children?: ReactNode;
}) {
  const { taskHistories, initialCount } = useSyncExternalStore(history.subscribe, history.getState);
  return (
    <div className="w-full">
      <div className="mb-2 flex items-center justify-between">
        <h2 className="text-sm font-bold">今日の履歴</h2>
        {children}
      </div>
      <RunSquares runs={taskHistories} dropsInFrom={initialCount} />
    </div>
  );
}
