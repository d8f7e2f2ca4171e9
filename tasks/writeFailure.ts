// How the sync tells a failed write that may pass on a later try from one the database will
// refuse every time, by the failure's code: its text is for people and may be reworded.
import { type FailureCode, isBridgeError } from "../bridge/client";

export type WriteFailure =
  /** Worth trying again as it is: the database was busy or locked, or could not be reached. */
  | "passing"
  /** The row an INSERT adds is already there: its answer was lost after it was written. */
  | "alreadyInserted"
  /** The database refuses this statement, however often it is sent. */
  | "lasting";

// Primary codes of refusals that belong to the statement itself: SQL the database cannot run
// (SQLITE_ERROR), a value too big (SQLITE_TOOBIG), a constraint (SQLITE_CONSTRAINT and its
// extended codes), a type mismatch (SQLITE_MISMATCH), a parameter out of range (SQLITE_RANGE).
// Everything else (busy, locked, I/O, a full disk, a damaged or read-only file) is about the
// database at that moment, and a retry loses nothing.
const STATEMENT_CODES = new Set([1, 18, 19, 20, 25]);
const SQLITE_CONSTRAINT_PRIMARYKEY = 1555;
const SQLITE_CONSTRAINT_UNIQUE = 2067;

// Refusals before SQLite sees the statement: the request could not be sent or read, or its
// arguments or values cannot be used. The same request meets the same refusal every time.
const REFUSED_AS_SENT = new Set<FailureCode>(["malformedRequest", "invalidArgument", "invalidValue"]);

export function classifyWriteFailure(error: unknown, statement: "insert" | "update" | "delete"): WriteFailure {
  if (!isBridgeError(error)) return "passing";
  if (error.code !== "sqlite" || error.sqliteCode === undefined) {
    return REFUSED_AS_SENT.has(error.code) ? "lasting" : "passing";
  }
  const extended = error.sqliteCode;
  // The only unique key of the tasks table is their id, so an INSERT refused for a duplicate
  // key adds a task that is already there.
  if (statement === "insert" && (extended === SQLITE_CONSTRAINT_PRIMARYKEY || extended === SQLITE_CONSTRAINT_UNIQUE)) {
    return "alreadyInserted";
  }
  return STATEMENT_CODES.has(extended & 0xff) ? "lasting" : "passing";
}
