import { describe, expect, it } from "vitest";
import { bridgeError } from "../bridge/testing/bridgeError";
import { classifyWriteFailure, type WriteFailure } from "./writeFailure";

const sqlite = (code: number, message: string) =>
  bridgeError(`error returned from database: (code: ${code}) ${message}`, "sqlite", code);

describe("telling a passing write failure from a lasting one", () => {
  it.each<{ error: Error; statement: "insert" | "update" | "delete"; failure: WriteFailure }>([
    { error: sqlite(5, "database is locked"), statement: "update", failure: "passing" },
    { error: sqlite(517, "database is locked"), statement: "insert", failure: "passing" },
    { error: sqlite(6, "database table is locked"), statement: "delete", failure: "passing" },
    { error: sqlite(10, "disk I/O error"), statement: "update", failure: "passing" },
    { error: sqlite(13, "database or disk is full"), statement: "update", failure: "passing" },
    { error: sqlite(8, "attempt to write a readonly database"), statement: "update", failure: "passing" },
    {
      error: bridgeError("pool timed out while waiting for an open connection", "failed"),
      statement: "update",
      failure: "passing",
    },
    { error: bridgeError("database sqlite:nubo.db not loaded", "failed"), statement: "insert", failure: "passing" },
    {
      error: bridgeError("request refused: only the Nubo page may call the host", "refused"),
      statement: "insert",
      failure: "passing",
    },
    { error: sqlite(1555, "UNIQUE constraint failed: tasks.id"), statement: "insert", failure: "alreadyInserted" },
    { error: sqlite(1555, "UNIQUE constraint failed: tasks.id"), statement: "update", failure: "lasting" },
    { error: sqlite(1299, "NOT NULL constraint failed: tasks.title"), statement: "insert", failure: "lasting" },
    { error: sqlite(1811, "refused"), statement: "update", failure: "lasting" },
    { error: sqlite(18, "string or blob too big"), statement: "update", failure: "lasting" },
    { error: sqlite(1, "no such column: title"), statement: "update", failure: "lasting" },
    {
      error: bridgeError("malformed request: the arguments are not an object", "malformedRequest"),
      statement: "update",
      failure: "lasting",
    },
    {
      error: bridgeError("request not sent: Do not know how to serialize a BigInt", "malformedRequest"),
      statement: "update",
      failure: "lasting",
    },
    {
      error: bridgeError("encountered unexpected or invalid data: unsupported SQL parameter format: :x", "invalidValue"),
      statement: "insert",
      failure: "lasting",
    },
    {
      error: bridgeError("invalid arguments: `query` must be a text", "invalidArgument"),
      statement: "delete",
      failure: "lasting",
    },
    // Only the code counts: a reworded text decides nothing, and a text without a code is
    // nothing the host said.
    { error: bridgeError("locked, try later", "sqlite", 5), statement: "update", failure: "passing" },
    { error: bridgeError("the database is busy", "sqlite", 1299), statement: "update", failure: "lasting" },
    {
      error: new Error("error returned from database: (code: 1299) NOT NULL constraint failed: tasks.title"),
      statement: "update",
      failure: "passing",
    },
  ])("$error.message ($statement): $failure", ({ error, statement, failure }) => {
    expect(classifyWriteFailure(error, statement)).toBe(failure);
  });
});
