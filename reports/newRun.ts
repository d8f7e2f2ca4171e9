import type { HistoryStatus, NewTaskHistory } from "../foundation/records";
import { isDayKey } from "./periods";
import type { TaskChoice } from "./taskChoices";

export interface RunForm {
  /** A task of the list, or null for a typed title. */
  task: TaskChoice | null;
  title: string;
  day: string;
  /** Local start time, "HH:MM". */
  start: string;
  minutes: string;
  status: HistoryStatus;
}

/**
 * The run a filled-in form adds, ending its length after the local start time; undefined while
 * the form lacks a title, a valid day and time or a positive length.
 */
export function runFromForm(form: RunForm): NewTaskHistory | undefined {
  const minutes = Number(form.minutes);
  const time = /^(\d\d):(\d\d)$/.exec(form.start);
  const title = form.task ? form.task.path.at(-1) : form.title.trim();
  if (!title || !time || !isDayKey(form.day) || !Number.isFinite(minutes) || minutes <= 0) return undefined;
  const [year = 0, month = 1, day = 1] = form.day.split("-").map(Number);
  const startsAt = new Date(year, month - 1, day, Number(time[1]), Number(time[2])).getTime();
  const elapsedTime = minutes * 60;
  return {
    ...(form.task ? { taskId: form.task.id } : {}),
    status: form.status,
    elapsedTime,
    targetTime: Math.round(elapsedTime),
    titleSnapshot: title,
    ancestorTitlesSnapshot: form.task ? form.task.path.slice(0, -1) : [],
    endedAt: new Date(startsAt + elapsedTime * 1000).toISOString(),
  };
}
