// The steps that undo and redo walk: applied steps oldest first, then the undone ones (the redo
// steps). Every change to the history hands back the write that keeps the stored history the
// same; the task store queues it right behind the task rows the step describes.
import type { RunChange } from "../../foundation/records";
import { mergeChanges, type RowChange } from "./rowChanges";
import { continuesStep, type Edit } from "./stepShape";
import type { StoredSteps, UndoRecords, UndoStep } from "./undoRecords";

/** The history keeps at least this many steps. */
export const KEPT_STEPS = 1_000;
// Trimming waits until this many more have gathered, so that it runs once in a while rather
// than with every step.
const TRIM_SLACK = 200;

export type HistoryWrite = () => Promise<void>;

export interface TakenStep {
  step: UndoStep;
  write: HistoryWrite;
}

export class UndoHistory {
  private _steps: UndoStep[] = [];
  private _applied = 0;
  private _lastSeq = 0;
  // The newest change, while the next one may still join its step.
  private _lastEdit: Edit | undefined;

  constructor(private readonly _records: UndoRecords) {}

  load(stored: StoredSteps): void {
    this._steps = stored.steps;
    this._applied = stored.applied;
    this._lastSeq = stored.lastSeq;
    this._lastEdit = undefined;
  }

  get canUndo(): boolean {
    return this._applied > 0;
  }

  get canRedo(): boolean {
    return this._applied < this._steps.length;
  }

  /** Records a change; the writes that store it (the step, and now and then a trim). */
  record(changes: readonly RowChange[], edit: Edit): HistoryWrite[] {
    const last = this._lastEdit;
    this._lastEdit = edit;
    const newest = this._steps[this._applied - 1];
    if (newest !== undefined && !this.canRedo && continuesStep(last, edit)) {
      const grown: UndoStep = {
        seq: newest.seq,
        changes: mergeChanges(newest.changes, changes),
        runs: [],
        caretBefore: newest.caretBefore,
        caretAfter: edit.caretAfter,
      };
      this._steps[this._applied - 1] = grown;
      return [() => this._records.replaceStep(grown)];
    }
    return this._push({ seq: ++this._lastSeq, changes, runs: [], caretBefore: edit.caretBefore, caretAfter: edit.caretAfter });
  }

  /** Records a correction of recorded runs as a step of its own; the writes that store it. */
  recordRuns(runs: readonly RunChange[]): HistoryWrite[] {
    // Typing after a correction starts a step of its own.
    this._lastEdit = undefined;
    return this._push({ seq: ++this._lastSeq, changes: [], runs, caretBefore: null, caretAfter: null });
  }

  private _push(step: UndoStep): HistoryWrite[] {
    // A new change after undoing drops the steps that could have been redone.
    this._steps.length = this._applied;
    this._steps.push(step);
    this._applied++;
    const writes: HistoryWrite[] = [() => this._records.addStep(step)];
    if (this._steps.length > KEPT_STEPS + TRIM_SLACK) {
      this._steps.splice(0, this._steps.length - KEPT_STEPS);
      this._applied = this._steps.length;
      const oldest = (this._steps[0] as UndoStep).seq;
      writes.push(() => this._records.trimBefore(oldest));
    }
    return writes;
  }

  undo(): TakenStep | undefined {
    if (!this.canUndo) return undefined;
    const step = this._steps[--this._applied] as UndoStep;
    this._lastEdit = undefined;
    return { step, write: () => this._records.setUndone(step.seq, true) };
  }

  redo(): TakenStep | undefined {
    if (!this.canRedo) return undefined;
    const step = this._steps[this._applied++] as UndoStep;
    this._lastEdit = undefined;
    return { step, write: () => this._records.setUndone(step.seq, false) };
  }
}
