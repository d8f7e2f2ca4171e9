// The undo history's side of where its steps are kept. The shell hands in the database's step
// repository, which fits.
import type { RunChange } from "../../foundation/records";
import type { RowChange } from "./rowChanges";
import type { Caret } from "./stepShape";

export interface UndoStep {
  /** The step's ordered id: a later step always has a greater one, also across restarts. */
  readonly seq: number;
  readonly changes: readonly RowChange[];
  /** The recorded runs a correction changed; a step changes either tasks or runs, never both. */
  readonly runs: readonly RunChange[];
  readonly caretBefore: Caret | null;
  readonly caretAfter: Caret | null;
}

export interface StoredSteps {
  /** Oldest first. */
  steps: UndoStep[];
  /** How many of the steps, from the oldest, are applied; the rest have been undone. */
  applied: number;
  /** The greatest seq ever handed out, kept or not. */
  lastSeq: number;
}

export interface UndoRecords {
  getSteps(): Promise<StoredSteps>;
  /** Removes every undone step and adds this one. */
  addStep(step: UndoStep): Promise<void>;
  /** Writes a step that grew (typing that went on) over its stored form. */
  replaceStep(step: UndoStep): Promise<void>;
  setUndone(seq: number, undone: boolean): Promise<void>;
  /** Removes the steps older than `seq`. */
  trimBefore(seq: number): Promise<void>;
}
