import type { HistoryStatus } from "../foundation/records";

// The names today's history gives the four kinds of run.
export const STATUS_LABELS: readonly (readonly [HistoryStatus, string])[] = [
  ["done", "完了"],
  ["not_done", "未完了"],
  ["pomodoro_work", "ポモドーロ 作業"],
  ["pomodoro_break", "休憩"],
];

export function isHistoryStatus(text: string): text is HistoryStatus {
  return STATUS_LABELS.some(([status]) => status === text);
}
