import type { TaskHistory } from "../foundation/records";

/** Where the reports find a task of the list: its title and its ancestors' titles, outermost first. */
export interface TaskPaths {
  pathOf: (taskId: string) => readonly string[] | undefined;
}

export const POMODORO_WORK_LABEL = "ポモドーロ作業";
export const UNTITLED_LABEL = "無題";

function snapshotAncestors(snapshot: string): string[] {
  try {
    const titles: unknown = JSON.parse(snapshot);
    return Array.isArray(titles) ? titles.filter((title): title is string => typeof title === "string") : [];
  } catch {
    return [];
  }
}

/**
 * A run's own title and its ancestors' titles, outermost first. A task still in the list answers
 * with its titles as they are now; a deleted task or a typed title falls back on what the run
 * stored when it ended.
 */
export function runTitles(run: TaskHistory, tasks: TaskPaths): { title: string; ancestors: readonly string[] } {
  const live = run.task_id === null ? undefined : tasks.pathOf(run.task_id);
  if (live && live.length > 0) return { title: live.at(-1) ?? "", ancestors: live.slice(0, -1) };
  return { title: run.title_snapshot, ancestors: snapshotAncestors(run.ancestor_titles_snapshot) };
}

/**
 * The titles a run's time counts under, outermost first, ending with its own task. Pomodoro
 * periods, numbered one by one in their titles, all count under one name.
 */
export function runPath(run: TaskHistory, tasks: TaskPaths): readonly string[] {
  if (run.status === "pomodoro_work" || run.status === "pomodoro_break") return [POMODORO_WORK_LABEL];
  const { title, ancestors } = runTitles(run, tasks);
  return [...ancestors, title === "" ? UNTITLED_LABEL : title];
}
