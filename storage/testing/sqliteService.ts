// A stand-in for the host's storage service, for tests only: the same operations, the same
// value rules and the same migration files, over an in-memory better-sqlite3 database.
import { readdirSync, readFileSync } from "node:fs";
import BetterSqlite3 from "better-sqlite3";
import { bridgeError } from "../../bridge/testing/bridgeError";
import type { Invoker } from "../database";

const MIGRATIONS_DIR = new URL("../migrations/", import.meta.url);

type Segment =
  { kind: "text"; text: string } | { kind: "quoted"; text: string; name: string } | { kind: "parameter"; text: string };

// Splits a statement into plain text, double-quoted names and parameters, skipping string
// literals, other quoted identifiers and comments.
function scan(sql: string): Segment[] {
  const segments: Segment[] = [];
  let text = "";
  let i = 0;
  const skipTo = (end: string, from: number) => {
    const at = sql.indexOf(end, from);
    return at < 0 ? sql.length : at + end.length;
  };
  while (i < sql.length) {
    const c = sql.charAt(i);
    let next = i + 1;
    if (c === "'") next = skipTo("'", i + 1);
    else if (c === "`") next = skipTo("`", i + 1);
    else if (c === "[") next = skipTo("]", i + 1);
    else if (sql.startsWith("--", i)) next = skipTo("\n", i);
    else if (sql.startsWith("/*", i)) next = skipTo("*/", i + 2);
    else if (c === '"' || c === "?" || c === "$" || c === ":" || c === "@") {
      if (c === '"') next = skipTo('"', i + 1);
      else while (next < sql.length && /[\w]/.test(sql.charAt(next))) next++;
      segments.push({ kind: "text", text });
      text = "";
      const token = sql.slice(i, next);
      segments.push(
        c === '"' ? { kind: "quoted", text: token, name: token.slice(1, -1) } : { kind: "parameter", text: token },
      );
      i = next;
      continue;
    }
    text += sql.slice(i, next);
    i = next;
  }
  segments.push({ kind: "text", text });
  return segments;
}

// The statements of a text, split at the semicolons outside string literals and quoted names.
function statementTexts(query: string): string[] {
  const texts: string[] = [];
  let quote: string | null = null;
  let start = 0;
  for (let i = 0; i < query.length; i++) {
    const c = query.charAt(i);
    if (quote !== null) {
      if (c === quote) quote = null;
    } else if (c === "'" || c === '"' || c === "`") quote = c;
    else if (c === ";") {
      texts.push(query.slice(start, i));
      start = i + 1;
    }
  }
  texts.push(query.slice(start));
  const statements = texts.filter((text) => text.trim() !== "");
  return statements.length > 0 ? statements : [query];
}

function invalid(message: string): Error {
  return bridgeError(`encountered unexpected or invalid data: ${message}`, "invalidValue");
}

// `$N` and `?N` take the N-th value however often they appear; bare `?` take the values in
// turn. Each occurrence becomes a plain `?` with its value listed in order of occurrence.
function bindParameters(segments: Segment[], values: readonly unknown[], literals: Set<string>) {
  let sql = "";
  const bound: unknown[] = [];
  let bareCount = 0;
  let pastEnd = false;
  for (const segment of segments) {
    if (segment.kind === "text") sql += segment.text;
    else if (segment.kind === "quoted")
      sql += literals.has(segment.name) ? `'${segment.name.replaceAll("'", "''")}'` : segment.text;
    else {
      const prefix = segment.text.charAt(0);
      const name = segment.text.slice(1);
      let index: number;
      if (prefix === "?" && name === "") index = bareCount++;
      else if ((prefix === "?" || prefix === "$") && /^\d+$/.test(name)) index = Number(name) - 1;
      else if (prefix === "$" || prefix === "?")
        throw invalid(`parameters with non-integer names are not currently supported: ${name}`);
      else throw invalid(`unsupported SQL parameter format: ${segment.text}`);
      // Once one parameter asks beyond the list, it and every later one stay NULL.
      pastEnd ||= index < 0 || index >= values.length;
      sql += "?";
      bound.push(pastEnd ? null : toSqlite(values[index]));
    }
  }
  return { sql, bound };
}

// Every JSON number is bound as a 64-bit float (better-sqlite3 binds JS numbers as REAL, so the
// column affinity then decides as it does on the host); everything that is not null, a number
// or a string goes in as its compact JSON text.
function toSqlite(value: unknown): string | number | null {
  if (value === null || value === undefined) return null;
  if (typeof value === "string" || typeof value === "number") return value;
  return JSON.stringify(value);
}

// Row values by the storage class of each value.
function toJson(value: unknown): unknown {
  if (typeof value === "number") return Number.isFinite(value) ? value : null;
  if (value instanceof Uint8Array) return Array.from(value);
  return value;
}

// SQLite's extended result codes for the failures tests meet; better-sqlite3 reports names.
const RESULT_CODES: Record<string, number> = {
  SQLITE_ERROR: 1,
  SQLITE_BUSY: 5,
  SQLITE_MISMATCH: 20,
  SQLITE_RANGE: 25,
  SQLITE_CONSTRAINT_NOTNULL: 1299,
  SQLITE_CONSTRAINT_PRIMARYKEY: 1555,
  SQLITE_CONSTRAINT_UNIQUE: 2067,
  SQLITE_CONSTRAINT_TRIGGER: 1811,
};

// A code missing from the table still fails, but as nothing the sync could classify.
function databaseError(error: unknown): Error {
  const name = String((error as { code?: unknown }).code);
  const message = error instanceof Error ? error.message : String(error);
  const code = RESULT_CODES[name];
  const text = `error returned from database: (code: ${String(code ?? name)}) ${message}`;
  return code === undefined ? bridgeError(text, "failed") : bridgeError(text, "sqlite", code);
}

const DQS_FALLBACK = /^no such column: "(.*)" - should this be a string literal in single-quotes\?/;

// The database is migrated when the stand-in is made, so tests can look into it at once; the
// UI still has to load it before any statement, as with the host.
export class SqliteTestService {
  readonly connection = new BetterSqlite3(":memory:");
  private readonly _loaded = new Set<string>();

  constructor() {
    this._migrate();
  }

  /** The service's operations, shaped like the bridge's `invoke`. */
  readonly invoke: Invoker = async (service, operation, args) => {
    await Promise.resolve();
    if (service !== "storage") throw bridgeError(`unknown service ${service}`, "unknownCommand");
    const db = String(args.db);
    if (operation === "load") return this._load(db);
    if (!this._loaded.has(db)) throw bridgeError(`database ${db} not loaded`, "failed");
    const query = String(args.query);
    const values = (args.values ?? []) as unknown[];
    if (operation === "execute") return this._execute(query, values);
    if (operation === "select") return this._select(query, values);
    throw bridgeError(`unknown operation ${operation}`, "unknownCommand");
  };

  private _load(db: string): string {
    if (!db.startsWith("sqlite:")) throw bridgeError(`invalid connection url: ${db}`, "invalidArgument");
    this._loaded.add(db);
    return db;
  }

  private _migrate(): void {
    for (const file of readdirSync(MIGRATIONS_DIR)
      .filter((name) => name.endsWith(".sql"))
      .sort()) {
      const sql = readFileSync(new URL(file, MIGRATIONS_DIR), "utf8");
      this.connection.transaction(() => this.connection.exec(sql))();
    }
  }

  // The host's SQLite accepts a double-quoted text as a string literal when no column bears
  // that name; this build refuses it, so retry with such names turned into literals.
  private _prepare(query: string, values: readonly unknown[]) {
    const segments = scan(query);
    const literals = new Set<string>();
    for (;;) {
      const { sql, bound } = bindParameters(segments, values, literals);
      try {
        return { statement: this.connection.prepare(sql), bound };
      } catch (error) {
        const name = error instanceof Error ? DQS_FALLBACK.exec(error.message)?.[1] : undefined;
        if (name === undefined || literals.has(name)) throw databaseError(error);
        literals.add(name);
      }
    }
  }

  // Like the host, a text of several statements runs them in turn, each taking its numbered
  // values, and answers the rows they changed together; a transaction a failing text left open
  // is rolled back, as the host's pool does when the connection comes back.
  private _execute(query: string, values: readonly unknown[]): [number, number] {
    let changes = 0;
    let lastInsertId = 0;
    try {
      for (const text of statementTexts(query)) {
        const { statement, bound } = this._prepare(text, values);
        try {
          const result = statement.run(...bound);
          changes += result.changes;
          lastInsertId = Number(result.lastInsertRowid);
        } catch (error) {
          throw databaseError(error);
        }
      }
    } catch (error) {
      if (this.connection.inTransaction) this.connection.exec("ROLLBACK");
      throw error;
    }
    return [changes, lastInsertId];
  }

  private _select(query: string, values: readonly unknown[]): Record<string, unknown>[] {
    const { statement, bound } = this._prepare(query, values);
    try {
      if (!statement.reader) {
        statement.run(...bound);
        return [];
      }
      const rows = statement.all(...bound) as Record<string, unknown>[];
      return rows.map((row) => Object.fromEntries(Object.entries(row).map(([key, value]) => [key, toJson(value)])));
    } catch (error) {
      throw databaseError(error);
    }
  }
}
