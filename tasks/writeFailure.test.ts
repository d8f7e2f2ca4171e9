import { describe, expect, it } from "vitest";
import { classifyWriteFailure, type WriteFailure } from "./writeFailure";

describe("telling a passing write failure from a lasting one", () => {
  it.each<{ error: string; statement: "insert" | "update" | "delete"; failure: WriteFailure }>([
    { error: "error returned from database: (code: 5) database is locked", statement: "update", failure: "passing" },
    { error: "error returned from database: (code: 517) database is locked", statement: "insert", failure: "passing" },
    {
      error: "error returned from database: (code: 6) database table is locked",
      statement: "delete",
      failure: "passing",
    },
    { error: "error returned from database: (code: 10) disk I/O error", statement: "update", failure: "passing" },
    {
      error: "error returned from database: (code: 13) database or disk is full",
      statement: "update",
      failure: "passing",
    },
    {
      error: "error returned from database: (code: 8) attempt to write a readonly database",
      statement: "update",
      failure: "passing",
    },
    { error: "pool timed out while waiting for an open connection", statement: "update", failure: "passing" },
    { error: "database sqlite:nubo.db not loaded", statement: "insert", failure: "passing" },
    { error: "request refused: only the Nubo page may call the host", statement: "insert", failure: "passing" },
    {
      error: "error returned from database: (code: 1555) UNIQUE constraint failed: tasks.id",
      statement: "insert",
      failure: "alreadyInserted",
    },
    {
      error: "error returned from database: (code: 1555) UNIQUE constraint failed: tasks.id",
      statement: "update",
      failure: "lasting",
    },
    {
      error: "error returned from database: (code: 1299) NOT NULL constraint failed: tasks.title",
      statement: "insert",
      failure: "lasting",
    },
    { error: "error returned from database: (code: 1811) refused", statement: "update", failure: "lasting" },
    {
      error: "error returned from database: (code: 18) string or blob too big",
      statement: "update",
      failure: "lasting",
    },
    { error: "error returned from database: (code: 1) no such column: title", statement: "update", failure: "lasting" },
    { error: "malformed request: the arguments are not an object", statement: "update", failure: "lasting" },
    { error: "request not sent: Do not know how to serialize a BigInt", statement: "update", failure: "lasting" },
  ])("$error ($statement): $failure", ({ error, statement, failure }) => {
    expect(classifyWriteFailure(new Error(error), statement)).toBe(failure);
  });
});
