// A compact notation for task lists in tests: one task per line, two spaces per level, then the
// title (also its id), the key and any of the flags done, today, collapsed, hidden.
//
//   A a0
//     A1 a0 today
//     A2 a1 hidden
//   B a1 collapsed
//     B1 a0
import type { TaskList } from "../task";
import type { StoredTask } from "../taskRecords";
import { flattenTasks } from "../tree";

const FLAGS = ["done", "today", "collapsed", "hidden"] as const;
const STAMP = "2026-01-01T00:00:00.000Z";
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

function lines(text: string): string[] {
  const all = text.split("\n").filter((line) => line.trim() !== "");
  const margin = Math.min(...all.map((line) => line.length - line.trimStart().length));
  return all.map((line) => line.slice(margin));
}

/** The list an outline describes, flattened and refreshed as a load would do it. */
export function outline(text: string): TaskList {
  const rows: StoredTask[] = [];
  const hidden = new Set<string>();
  const collapsed = new Set<string>();
  const parents: string[] = [];
  for (const line of lines(text)) {
    const depth = (line.length - line.trimStart().length) / 2;
    const [title = "", position = "", ...flags] = line.trim().split(/\s+/);
    for (const flag of flags) if (!(FLAGS as readonly string[]).includes(flag)) throw new Error(`unknown flag ${flag}`);
    parents[depth] = title;
    rows.push({
      id: title,
      parent_id: depth === 0 ? null : (parents[depth - 1] ?? null),
      position,
      title,
      done_at: flags.includes("done") ? STAMP : null,
      today: flags.includes("today"),
      created_at: STAMP,
      updated_at: STAMP,
    });
    if (flags.includes("hidden")) hidden.add(title);
    if (flags.includes("collapsed")) collapsed.add(title);
  }
  return flattenTasks(rows, hidden, collapsed);
}

/**
 * The list in the same notation. A task whose id differs from its title shows the id in
 * brackets, or a star when it is a newly made one; an empty title shows as "".
 */
export function render(list: TaskList): string {
  return list
    .map((task) => {
      const title = task.title === "" ? '""' : task.title;
      const label = task.id === task.title ? title : UUID.test(task.id) ? `${title}*` : `${title}(${task.id})`;
      const flags = FLAGS.filter((flag) => task[flag]);
      return ["  ".repeat(task.depth) + label, task.position, ...flags].join(" ");
    })
    .join("\n");
}

/** An outline written in a test, normalised for comparison with render(). */
export function expected(text: string): string {
  return lines(text)
    .map((line) => line.trimEnd().replace(/(\S)\s+/g, "$1 "))
    .join("\n");
}
