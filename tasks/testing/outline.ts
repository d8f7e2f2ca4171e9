// A compact notation for task lists in tests: one task per line, two spaces per level, then the
// title, the key and any of the flags done, today, collapsed, hidden.
//
//   A a0
//     A1 a0 today
//     A2 a1 hidden
//   B a1 collapsed
//     "B one" a0
//
// A title with spaces, or an empty one, is written in quotes. The key may be left out where a
// case does not care (a list seeded into the real window gets its keys from the seeding), a "|"
// in a title marks the caret, and a line "… N" stands for the marker of N hidden tasks. The
// unit cases use each title as its task's id.
import type { StoredTask } from "../../foundation/records";
import type { TaskList } from "../task";
import { flattenTasks } from "../tree";

export const FLAGS = ["done", "today", "collapsed", "hidden"] as const;
export type Flag = (typeof FLAGS)[number];

export interface OutlineLine {
  depth: number;
  title: string;
  key?: string;
  flags: Flag[];
  /** The caret's offset in the title, when the line holds the caret. */
  caret?: number;
}

/** What a list shows in place of hidden tasks: one marker counting them. */
export interface OutlineMarker {
  depth: number;
  hiddenCount: number;
}

const STAMP = "2026-01-01T00:00:00.000Z";
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const KEY = /^[A-Za-z][0-9A-Za-z]*$/;
const isFlag = (word: string): word is Flag => (FLAGS as readonly string[]).includes(word);

function lines(text: string): string[] {
  const all = text.split("\n").filter((line) => line.trim() !== "");
  const margin = Math.min(...all.map((line) => line.length - line.trimStart().length));
  return all.map((line) => line.slice(margin).trimEnd());
}

export function parseOutline(text: string): OutlineLine[] {
  return lines(text).map((line) => {
    const depth = (line.length - line.trimStart().length) / 2;
    const [, written = "", rest = ""] = /^("[^"]*"|\S+)\s*(.*)$/.exec(line.trim()) ?? [];
    const words = rest.split(/\s+/).filter(Boolean);
    const key = words[0] !== undefined && !isFlag(words[0]) ? words.shift() : undefined;
    // A title with spaces left unquoted would lend its second word as a key.
    if (key !== undefined && !KEY.test(key)) throw new Error(`not a key: ${key} (quote a title with spaces)`);
    const flags = words.map((word) => {
      if (!isFlag(word)) throw new Error(`unknown flag ${word}`);
      return word;
    });
    const unquoted = written.startsWith('"') ? written.slice(1, -1) : written;
    const caret = unquoted.indexOf("|");
    return {
      depth,
      title: unquoted.replace("|", ""),
      ...(key === undefined ? {} : { key }),
      flags,
      ...(caret >= 0 ? { caret } : {}),
    };
  });
}

/**
 * One line in the notation. `idMark` follows the title: the unit cases mark a task whose id
 * differs from its title.
 */
export function printLine(line: OutlineLine | OutlineMarker, idMark = ""): string {
  const indent = "  ".repeat(line.depth);
  if ("hiddenCount" in line) return `${indent}… ${String(line.hiddenCount)}`;
  const title = line.caret === undefined ? line.title : line.title.slice(0, line.caret) + "|" + line.title.slice(line.caret);
  const written = title === "" || /\s/.test(title) ? `"${title}"` : title;
  return [indent + written + idMark, ...(line.key === undefined ? [] : [line.key]), ...line.flags].join(" ");
}

export function printOutline(outlineLines: readonly (OutlineLine | OutlineMarker)[]): string {
  return outlineLines.map((line) => printLine(line)).join("\n");
}

/** The list an outline describes, flattened and refreshed as a load would do it. */
export function outline(text: string): TaskList {
  const rows: StoredTask[] = [];
  const hidden = new Set<string>();
  const collapsed = new Set<string>();
  const parents: string[] = [];
  for (const { depth, title, key, flags } of parseOutline(text)) {
    parents[depth] = title;
    rows.push({
      id: title,
      parent_id: depth === 0 ? null : (parents[depth - 1] ?? null),
      position: key ?? "",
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
 * brackets, or a star when it is a newly made one.
 */
export function render(list: TaskList): string {
  return list
    .map((task) => {
      const idMark = task.id === task.title ? "" : UUID.test(task.id) ? "*" : `(${task.id})`;
      const flags = FLAGS.filter((flag) => task[flag]);
      return printLine({ depth: task.depth, title: task.title, key: task.position, flags }, idMark);
    })
    .join("\n");
}

/** An outline written in a test, normalised for comparison with render(). */
export function expected(text: string): string {
  return lines(text)
    .map((line) => line.replace(/(\S)\s+/g, "$1 "))
    .join("\n");
}
