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

// The titles of the task's ancestors, top-down, found by walking back to each shallower row.
function ancestorTitles(list: TaskList, index: number): string[] {
  const path: string[] = [];
  let depth = (list[index] as Task).depth;
  for (let k = index - 1; k >= 0 && depth > 0; k--) {
    const task = list[k] as Task;
    if (task.depth < depth) {
      path.push(task.title);
      depth = task.depth;
    }
  }
  return path.reverse();
}

/**
 * A search that keeps each title folded for as long as its record lives, and the folded titles
 * of the list in list order for as long as the list does: records and lists are replaced when
 * they change, so a keystroke folds nothing, and an edit refolds only the titles it changed.
 * A query that extends the previous one over the same list looks only among the previous
 * matches, since every title holding the longer text holds the shorter one too.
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
  // The last query over the list indexed, and the places of every title it matched.
  let last: { wanted: string; matches: readonly number[] } | undefined;

  const matching = (wanted: string): readonly number[] => {
    const matches: number[] = [];
    if (last !== undefined && wanted.includes(last.wanted)) {
      for (const k of last.matches) if ((titles[k] as string).includes(wanted)) matches.push(k);
    } else {
      for (let k = 0; k < titles.length; k++) if ((titles[k] as string).includes(wanted)) matches.push(k);
    }
    return matches;
  };

  return {
    prepare,
    search(list, query, limit) {
      const wanted = foldQuery(query);
      if (wanted === "") return { results: [], total: 0 };
      if (list !== indexed) last = undefined;
      prepare(list);
      const matches = matching(wanted);
      last = { wanted, matches };
      const results = matches.slice(0, limit).map((k) => ({ task: list[k] as Task, path: ancestorTitles(list, k) }));
      return { results, total: matches.length };
    },
  };
}
