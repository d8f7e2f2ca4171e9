// The rows the database keeps, as the storage's repositories read and write them and the
// features hold them: one definition for the adapters below and the stores that use them.

/** The stored columns of a task, with `today` as a boolean. */
export interface StoredTask {
  readonly id: string;
  readonly parent_id: string | null;
  readonly position: string;
  readonly title: string;
  readonly done_at: string | null;
  readonly today: boolean;
  readonly created_at: string;
  readonly updated_at: string;
}

/** "done" or "not_done" for the task timer, "pomodoro_work" or "pomodoro_break" for the pomodoro. */
export type HistoryStatus = "done" | "not_done" | "pomodoro_work" | "pomodoro_break";

/** One ended timer run, a `task_histories` row as stored. */
export interface TaskHistory {
  id: string;
  task_id: string | null;
  status: HistoryStatus;
  target_time: number;
  elapsed_time: number;
  title_snapshot: string;
  ancestor_titles_snapshot: string;
  created_at: string;
  updated_at: string;
}

/**
 * What one correction did to a recorded run: the row before and after it (null where the run
 * did not exist), so that undo and redo can write either side back whole.
 */
export interface RunChange {
  readonly id: string;
  readonly before: TaskHistory | null;
  readonly after: TaskHistory | null;
}

/** A run that has just ended, before it is recorded. */
export interface NewTaskHistory {
  taskId?: string;
  status: HistoryStatus;
  elapsedTime: number;
  targetTime: number;
  titleSnapshot?: string;
  ancestorTitlesSnapshot?: string[];
  /** When the run ended, for a run added after the fact; a run just ended is stamped by the database. */
  endedAt?: string;
}

/** A correction of a recorded run: what it ended as and how long it ran. */
export interface RunCorrection {
  status: HistoryStatus;
  elapsedTime: number;
}

/** A `tasks` row exactly as the table holds it, `today` as 0 or 1. */
export type TaskRow = Omit<StoredTask, "today"> & { readonly today: number };

/** Every row of the two tables, as a full export carries them and an import writes them back. */
export interface StoredRows {
  tasks: TaskRow[];
  task_histories: TaskHistory[];
}

/** A span's totals of runs. */
export interface DayTotals {
  /** Seconds timed on tasks and in pomodoro work periods; breaks are not focused time. */
  focused: number;
  pomodoroWork: number;
  /** Task timer runs that ended with the task done. */
  done: number;
}

/** One local day's totals as the database sums them between the day's bounds. */
export interface DayTotalsRow extends DayTotals {
  day: string;
}
