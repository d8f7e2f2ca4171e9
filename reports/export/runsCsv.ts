import type { TaskHistory } from "../../foundation/records";
import { runTitles, type TaskPaths } from "../runPath";
import { STATUS_LABELS } from "../statusLabels";
import { csvText } from "./csv";

const HEADER = ["日付", "開始", "終了", "結果", "経過（秒）", "目標（秒）", "タスク", "階層"];

function localParts(epochMs: number): { date: string; time: string } {
  const at = new Date(epochMs);
  const pad = (value: number) => String(value).padStart(2, "0");
  return {
    date: `${String(at.getFullYear())}-${pad(at.getMonth() + 1)}-${pad(at.getDate())}`,
    time: `${pad(at.getHours())}:${pad(at.getMinutes())}:${pad(at.getSeconds())}`,
  };
}

/**
 * Every run as a line: the local day and times it ran (it is stored when it ends), its result,
 * its seconds, its task and the task's ancestors as a path.
 */
export function runsCsv(runs: readonly TaskHistory[], tasks: TaskPaths): string {
  const lines = runs.map((run) => {
    const ended = Date.parse(run.created_at);
    const end = localParts(ended);
    const start = localParts(ended - run.elapsed_time * 1000);
    const { title, ancestors } = runTitles(run, tasks);
    return [
      end.date,
      start.date === end.date ? start.time : `${start.date} ${start.time}`,
      end.time,
      STATUS_LABELS.find(([status]) => status === run.status)?.[1] ?? run.status,
      String(run.elapsed_time),
      String(run.target_time),
      title,
      ancestors.join(" / "),
    ];
  });
  return csvText([HEADER, ...lines]);
}
