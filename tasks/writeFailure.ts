// How the sync tells a failed write that may pass on a later try from one the database will
// refuse every time. Host failures arrive as error texts; SQLite's carry its result code as
// "error returned from database: (code: N) message".

export type WriteFailure =
  /** Worth trying again as it is: the database was busy or locked, or could not be reached. */
  | "passing"
  /** The row an INSERT adds is already there: its answer was lost after it was written. */
  | "alreadyInserted"
  /** The database refuses this statement, however often it is sent. */
  | "lasting";

const SQLITE_CODE = /^error returned from database: \(code: (\d+)\)/;

// Primary codes of refusals that belong to the statement itself: SQL the database cannot run
// (SQLITE_ERROR), a value too big (SQLITE_TOOBIG), a constraint (SQLITE_CONSTRAINT and its
// extended codes), a type mismatch (SQLITE_MISMATCH), a parameter out of range (SQLITE_RANGE).
// Everything else (busy, locked, I/O, a full disk, a damaged or read-only file, the pool) is
// about the database at that moment, and a retry loses nothing.
const STATEMENT_CODES = new Set([1, 18, 19, 20, 25]);
const SQLITE_CONSTRAINT_PRIMARYKEY = 1555;
const SQLITE_CONSTRAINT_UNIQUE = 2067;

// Refusals of the host before SQLite sees the statement: its values cannot be bound, or the
// request could not be read.
const HOST_REFUSALS = ["encountered unexpected or invalid data:", "malformed request:", "request not sent:"];

export function classifyWriteFailure(error: unknown, statement: "insert" | "update" | "delete"): WriteFailure {
  const text = error instanceof Error ? error.message : String(error);
  const code = SQLITE_CODE.exec(text)?.[1];
  if (code === undefined) return HOST_REFUSALS.some((prefix) => text.startsWith(prefix)) ? "lasting" : "passing";
  const extended = Number(code);
  if (
    statement === "insert" &&
    (extended === SQLITE_CONSTRAINT_PRIMARYKEY || extended === SQLITE_CONSTRAINT_UNIQUE) &&
    text.includes("tasks.id")
  ) {
    return "alreadyInserted";
  }
  return STATEMENT_CODES.has(extended & 0xff) ? "lasting" : "passing";
}
