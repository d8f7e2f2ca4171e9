import type { RunChange, StoredTask, TaskHistory } from "../foundation/records";
import type { Database, Row } from "./database";

// The stored form of the undo history (its migration describes the columns). Format 1 is a
// step of task rows; format 2 a correction of recorded runs, whose `changes` is the JSON list
// of [run id, row before, row after], a row being null or an object with the columns of
// `task_histories`, and whose carets are null. A reader skips the formats it does not know, so
// an older Nubo still reads the task steps of a history that holds corrections. The shapes are
// declared here rather than taken from the task list, which storage does not know; the task
// list's own interface for its steps is the same shape.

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
  readonly runs: readonly RunChange[];
  readonly caretBefore: Caret | null;
  readonly caretAfter: Caret | null;
}

const TASK_ROWS = 1;
const RUN_ROWS = 2;

type StoredChange<R> = [string, R | null, R | null];

const changesOf = <R>(text: string) =>
  (JSON.parse(text) as StoredChange<R>[]).map(([id, before, after]) => ({ id, before, after }));

function stepOf(row: Row): StepRecord {
  const runs = row.format === RUN_ROWS;
  return {
    seq: row.seq as number,
    changes: runs ? [] : changesOf<StoredTask>(row.changes as string),
    runs: runs ? changesOf<TaskHistory>(row.changes as string) : [],
    caretBefore: JSON.parse(row.caret_before as string) as Caret | null,
    caretAfter: JSON.parse(row.caret_after as string) as Caret | null,
  };
}

const formatOf = (step: StepRecord) => (step.runs.length > 0 ? RUN_ROWS : TASK_ROWS);

function storedValues(step: StepRecord): [string, string, string] {
  const changes: StoredChange<StoredTask | TaskHistory>[] = [...step.changes, ...step.runs].map(({ id, before, after }) => [
    id,
    before,
    after,
  ]);
  return [JSON.stringify(changes), JSON.stringify(step.caretBefore), JSON.stringify(step.caretAfter)];
}

export class UndoStepRepository {
  constructor(private readonly _db: Database) {}

  async getSteps(): Promise<{ steps: StepRecord[]; applied: number; lastSeq: number }> {
    const rows = await this._db.select("SELECT * FROM undo_steps WHERE format IN ($1, $2) ORDER BY seq", [
      TASK_ROWS,
      RUN_ROWS,
    ]);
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
      [step.seq, formatOf(step), ...storedValues(step)],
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
