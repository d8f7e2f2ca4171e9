import { localDateKey } from "../foundation/clock";
import type { DayTotals, DayTotalsRow, TaskHistory } from "../foundation/records";
import { runPath, type TaskPaths } from "./runPath";

export type { DayTotals, DayTotalsRow };

export interface Share {
  readonly key: string;
  readonly path: readonly string[];
  seconds: number;
}

export interface Summary {
  /** Totals of each local day that has runs. */
  days: Map<string, DayTotals>;
  total: DayTotals;
  /** Focused time per task, longest first. */
  perTask: Share[];
  /** Focused time per top-level task of the outline, longest first. */
  perBranch: Share[];
}

/** The local calendar day a run counts on: the day on which it ended, as today's history counts. */
export function runDay(run: Pick<TaskHistory, "created_at">): string {
  return localDateKey(Date.parse(run.created_at));
}

function emptyTotals(): DayTotals {
  return { focused: 0, pomodoroWork: 0, done: 0 };
}

function addRun(totals: DayTotals, run: TaskHistory) {
  if (run.status !== "pomodoro_break") totals.focused += run.elapsed_time;
  if (run.status === "pomodoro_work") totals.pomodoroWork += 1;
  if (run.status === "done") totals.done += 1;
}

function addShare(shares: Map<string, Share>, key: string, path: readonly string[], seconds: number) {
  const share = shares.get(key);
  if (share) share.seconds += seconds;
  else shares.set(key, { key, path, seconds });
}

function longestFirst(shares: Map<string, Share>): Share[] {
  return [...shares.values()].sort((a, b) => b.seconds - a.seconds || a.key.localeCompare(b.key));
}

/** The totals of each local day that has runs, and of all of them. */
function dailyTotals(runs: readonly TaskHistory[]): Pick<Summary, "days" | "total"> {
  const days = new Map<string, DayTotals>();
  const total = emptyTotals();
  for (const run of runs) {
    const day = runDay(run);
    let totals = days.get(day);
    if (!totals) {
      totals = emptyTotals();
      days.set(day, totals);
    }
    addRun(totals, run);
    addRun(total, run);
  }
  return { days, total };
}

/** Summed days as a map by day, with their sum. */
export function totalsOfDays(rows: readonly DayTotalsRow[]): Pick<Summary, "days" | "total"> {
  const days = new Map<string, DayTotals>();
  const total = emptyTotals();
  for (const { day, ...totals } of rows) {
    days.set(day, totals);
    total.focused += totals.focused;
    total.pomodoroWork += totals.pomodoroWork;
    total.done += totals.done;
  }
  return { days, total };
}

export function summarize(runs: readonly TaskHistory[], tasks: TaskPaths): Summary {
  const perTask = new Map<string, Share>();
  const perBranch = new Map<string, Share>();
  for (const run of runs) {
    if (run.status === "pomodoro_break") continue;
    const path = runPath(run, tasks);
    // A task of the list keeps one line however it was renamed; titles stand for the rest.
    const taskKey = run.task_id !== null && tasks.pathOf(run.task_id) ? `id:${run.task_id}` : `path:${JSON.stringify(path)}`;
    addShare(perTask, taskKey, path, run.elapsed_time);
    const branch = path.slice(0, 1);
    addShare(perBranch, JSON.stringify(branch), branch, run.elapsed_time);
  }
  return { ...dailyTotals(runs), perTask: longestFirst(perTask), perBranch: longestFirst(perBranch) };
}
