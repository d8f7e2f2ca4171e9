import type { StoredTask } from "../../foundation/records";
import type { TaskRecords } from "../taskRecords";

/** Records that always read the given rows; writes are accepted and go nowhere. */
export function fixedTaskRecords(rows: readonly StoredTask[]): TaskRecords {
  const written = () => Promise.resolve();
  return {
    getAll: () => Promise.resolve([...rows]),
    getByIds: (ids) => Promise.resolve(rows.filter((row) => ids.includes(row.id))),
    insert: written,
    update: written,
    delete: written,
  };
}
