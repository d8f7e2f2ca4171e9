import { invoke } from "../bridge/client";
import identity from "../identity.json" with { type: "json" };

// How the UI reaches a host service; the real bridge in the application, a stand-in in tests.
export type Invoker = (service: string, operation: string, args: Record<string, unknown>) => Promise<unknown>;

export type SqlValue = string | number | null;
export type Row = Record<string, unknown>;

export interface ExecuteResult {
  rowsAffected: number;
  lastInsertId: number;
}

export const DATABASE_PATH = identity.database;

/**
 * The UI's one handle on the task database. The host opens the file and applies its
 * migrations on the first load; every statement after that names the loaded database.
 */
export class Database {
  private _loaded: string | null = null;
  // Shared by every use that starts while the first load is still under way, so that
  // start-up's concurrent first queries cause one load, not one each.
  private _loading: Promise<string> | null = null;

  constructor(
    private readonly _invoke: Invoker = invoke,
    readonly path: string = DATABASE_PATH,
  ) {}

  getDb(): Promise<string> {
    if (this._loaded !== null) return Promise.resolve(this._loaded);
    this._loading ??= this._load();
    return this._loading;
  }

  async select(query: string, values: readonly SqlValue[] = []): Promise<Row[]> {
    const db = await this.getDb();
    return (await this._invoke("storage", "select", { db, query, values })) as Row[];
  }

  async execute(query: string, values: readonly SqlValue[] = []): Promise<ExecuteResult> {
    const db = await this.getDb();
    const [rowsAffected, lastInsertId] = (await this._invoke("storage", "execute", { db, query, values })) as [
      number,
      number,
    ];
    return { rowsAffected, lastInsertId };
  }

  private async _load(): Promise<string> {
    try {
      const db = (await this._invoke("storage", "load", { db: this.path })) as string;
      this._loaded = db;
      return db;
    } finally {
      // A failed load leaves the handle empty, so the next use tries again.
      this._loading = null;
    }
  }
}
