import type { StoredTask } from "../foundation/records";
import type { Database, Row } from "./database";

// The stored form of the undo history, format 1 (its migration describes the columns). The
// shapes are declared here rather than taken from the task list, which storage does not know;
// the task list's own interface for its steps is the same shape.

interface Caret {
  readonly taskId: string;
  readonly offset: number | null;
}

interface RowChange {
  readonly id: string;
  readonly before: StoredTask | null;
  readonly after: StoredTask | null;
}

export interface StepRecord {
  readonly seq: number;
  readonly changes: readonly RowChange[];
  readonly caretBefore: Caret | null;
  readonly caretAfter: Caret | null;
}

const FORMAT = 1;

type StoredChange = [string, StoredTask | null, StoredTask | null];

function stepOf(row: Row): StepRecord {
  const changes = JSON.parse(row.changes as string) as StoredChange[];
  return {
    seq: row.seq as number,
    changes: changes.map(([id, before, after]) => ({ id, before, after })),
    caretBefore: JSON.parse(row.caret_before as string) as Caret | null,
    caretAfter: JSON.parse(row.caret_after as string) as Caret | null,
  };
}

function storedValues(step: StepRecord): [string, string, string] {
  const changes: StoredChange[] = step.changes.map(({ id, before, after }) => [id, before, after]);
  return [JSON.stringify(changes), JSON.stringify(step.caretBefore), JSON.stringify(step.caretAfter)];
}

export class UndoStepRepository {
  constructor(private readonly _db: Database) {}

  async getSteps(): Promise<{ steps: StepRecord[]; applied: number; lastSeq: number }> {
    const rows = await this._db.select("SELECT * FROM undo_steps WHERE format = $1 ORDER BY seq", [FORMAT]);
    const [sequence] = await this._db.select("SELECT seq FROM sqlite_sequence WHERE name = 'undo_steps'");
    // The undone steps are always the newest; should the table say otherwise, everything from
    // the first undone step on counts as undone, so that redo never skips a step.
    const firstUndone = rows.findIndex((row) => row.undone === 1);
    return {
      steps: rows.map(stepOf),
      applied: firstUndone < 0 ? rows.length : firstUndone,
      lastSeq: (sequence?.seq as number | undefined) ?? 0,
    };
  }

  async addStep(step: StepRecord): Promise<void> {
    await this._db.execute("DELETE FROM undo_steps WHERE undone = 1");
    await this._db.execute(
      "INSERT INTO undo_steps (seq, format, changes, caret_before, caret_after) VALUES ($1, $2, $3, $4, $5)",
      [step.seq, FORMAT, ...storedValues(step)],
    );
  }

  async replaceStep(step: StepRecord): Promise<void> {
    await this._db.execute("UPDATE undo_steps SET changes = $1, caret_before = $2, caret_after = $3 WHERE seq = $4", [
      ...storedValues(step),
      step.seq,
    ]);
  }

  async setUndone(seq: number, undone: boolean): Promise<void> {
    await this._db.execute("UPDATE undo_steps SET undone = $1 WHERE seq = $2", [undone ? 1 : 0, seq]);
  }

  async trimBefore(seq: number): Promise<void> {
    await this._db.execute("DELETE FROM undo_steps WHERE seq < $1", [seq]);
  }
}
