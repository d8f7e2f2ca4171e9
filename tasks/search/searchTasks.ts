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

export interface TaskSearch {
  /** Folds the titles of the list ahead of the first keystroke (a list of 10,000 takes a moment). */
  prepare: (list: TaskList) => void;
  search: (list: TaskList, query: string, limit: number) => SearchResults;
}

/**
 * A search that keeps each title folded for as long as its record lives, and the folded titles
 * of the list in list order for as long as the list does: records and lists are replaced when
 * they change, so a keystroke folds nothing, and an edit refolds only the titles it changed.
 */
export function createTaskSearch(): TaskSearch {
  const folded = new WeakMap<Task, string>();
  const foldedTitle = (task: Task) => {
    let text = folded.get(task);
    if (text === undefined) {
      text = foldText(task.title);
      folded.set(task, text);
    }
    return text;
  };
  let indexed: TaskList | undefined;
  let titles: readonly string[] = [];
  const prepare = (list: TaskList) => {
    if (list === indexed) return;
    titles = list.map(foldedTitle);
    indexed = list;
  };

  return {
    prepare,
    search(list, query, limit) {
      const wanted = foldQuery(query);
      const results: SearchResult[] = [];
      if (wanted === "") return { results, total: 0 };
      prepare(list);
      let total = 0;
      // The titles of the tasks enclosing the current one, by depth.
      const ancestors: string[] = [];
      for (let k = 0; k < list.length; k++) {
        const task = list[k] as Task;
        ancestors.length = task.depth;
        if ((titles[k] as string).includes(wanted)) {
          total++;
          if (results.length < limit) results.push({ task, path: ancestors.slice() });
        }
        ancestors.push(task.title);
      }
      return { results, total };
    },
  };
}
