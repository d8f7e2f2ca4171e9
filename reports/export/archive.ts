import type { HistoryStatus, StoredRows, TaskHistory, TaskRow } from "../../foundation/records";

/** What names a file as a full export of Nubo's tasks and runs, and which form it has. */
export const ARCHIVE_FORMAT = "nubo-export";
export const ARCHIVE_VERSION = 1;

export interface Archive extends StoredRows {
  format: typeof ARCHIVE_FORMAT;
  version: typeof ARCHIVE_VERSION;
  exportedAt: string;
}

export function archiveText(rows: StoredRows, exportedAt: string): string {
  const archive: Archive = { format: ARCHIVE_FORMAT, version: ARCHIVE_VERSION, exportedAt, ...rows };
  return `${JSON.stringify(archive, null, 1)}\n`;
}

type Check = (value: unknown) => boolean;
const text: Check = (value) => typeof value === "string";
const textOrNull: Check = (value) => value === null || typeof value === "string";
const seconds: Check = (value) => typeof value === "number" && Number.isFinite(value) && value >= 0;
const STATUSES: readonly HistoryStatus[] = ["done", "not_done", "pomodoro_work", "pomodoro_break"];

const TASK_FIELDS: Record<keyof TaskRow, Check> = {
  id: text,
  parent_id: textOrNull,
  position: text,
  title: text,
  done_at: textOrNull,
  today: (value) => value === 0 || value === 1,
  created_at: text,
  updated_at: text,
};

const RUN_FIELDS: Record<keyof TaskHistory, Check> = {
  id: text,
  task_id: textOrNull,
  status: (value) => STATUSES.includes(value as HistoryStatus),
  target_time: seconds,
  elapsed_time: seconds,
  title_snapshot: text,
  ancestor_titles_snapshot: text,
  created_at: text,
  updated_at: text,
};

function rowsOf<Row>(list: unknown, fields: Record<string, Check>, table: string): Row[] {
  if (!Array.isArray(list)) throw new Error(`${table} is not a list`);
  const ids = new Set<unknown>();
  return list.map((row: unknown, index) => {
    if (typeof row !== "object" || row === null) throw new Error(`${table}[${index}] is not an object`);
    const record = row as Record<string, unknown>;
    for (const [name, check] of Object.entries(fields))
      if (!check(record[name])) throw new Error(`${table}[${index}].${name} is missing or invalid`);
    if (ids.has(record.id)) throw new Error(`${table}[${index}].id appears twice`);
    ids.add(record.id);
    // Only the known columns go on: anything else the file carries is left behind.
    return Object.fromEntries(Object.keys(fields).map((name) => [name, record[name]])) as Row;
  });
}

/** The rows of a full export, checked column by column; throws with what is wrong. */
export function parseArchive(content: string): StoredRows {
  const document: unknown = JSON.parse(content.replace(/^\uFEFF/, ""));
  if (typeof document !== "object" || document === null) throw new Error("not an export");
  const { format, version, tasks, task_histories } = document as Record<string, unknown>;
  if (format !== ARCHIVE_FORMAT) throw new Error("not an export of Nubo");
  if (version !== ARCHIVE_VERSION) throw new Error(`export version ${String(version)} is not readable`);
  return {
    tasks: rowsOf<TaskRow>(tasks, TASK_FIELDS, "tasks"),
    task_histories: rowsOf<TaskHistory>(task_histories, RUN_FIELDS, "task_histories"),
  };
}
