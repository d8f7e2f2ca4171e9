// Search over every task of the list: done, hidden and collapsed ones too, since a task the
// user cannot see is the one they most need to find.
import type { Task, TaskList } from "../task";
import { foldQuery, foldText } from "./foldText";

export interface SearchResult {
  task: Task;
  /** The titles of the task's ancestors, from the top level down. */
  path: readonly string[];
}

export interface SearchResults {
  /** The first matches in list order, at most the limit asked for. */
  results: readonly SearchResult[];
  /** How many tasks match in all. */
  total: number;
}

export type SearchTasks = (list: TaskList, query: string, limit: number) => SearchResults;

/**
 * A search that keeps each title folded for as long as its record lives: records are replaced
 * when they change, so a keystroke folds only the titles edited since the last one.
 */
export function createTaskSearch(): SearchTasks {
  const folded = new WeakMap<Task, string>();
  const foldedTitle = (task: Task) => {
    let text = folded.get(task);
    if (text === undefined) {
      text = foldText(task.title);
      folded.set(task, text);
    }
    return text;
  };

  return (list, query, limit) => {
    const wanted = foldQuery(query);
    const results: SearchResult[] = [];
    if (wanted === "") return { results, total: 0 };
    let total = 0;
    // The titles of the tasks enclosing the current one, by depth.
    const ancestors: string[] = [];
    for (const task of list) {
      ancestors.length = task.depth;
      if (foldedTitle(task).includes(wanted)) {
        total++;
        if (results.length < limit) results.push({ task, path: ancestors.slice() });
      }
      ancestors.push(task.title);
    }
    return { results, total };
  };
}
