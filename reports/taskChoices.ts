import type { TaskPaths } from "./runPath";

export interface TaskChoice {
  readonly id: string;
  /** Its ancestors' titles and its own, outermost first. */
  readonly path: readonly string[];
}

/** The tasks of the list as the reports need them: to name runs and to add a run for a task. */
export interface TaskChoices extends TaskPaths {
  list: () => readonly TaskChoice[];
}
