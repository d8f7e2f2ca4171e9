// The undo history's records kept in memory, for tests whose subject is not where steps are kept.
import type { StoredSteps, UndoRecords, UndoStep } from "../undo/undoRecords";

export function memoryUndoRecords(): UndoRecords & { stored: () => StoredSteps } {
  let steps: UndoStep[] = [];
  let applied = 0;
  let lastSeq = 0;
  const done = () => Promise.resolve();
  return {
    stored: () => ({ steps: [...steps], applied, lastSeq }),
    getSteps: () => Promise.resolve({ steps: [...steps], applied, lastSeq }),
    addStep(step) {
      steps = [...steps.slice(0, applied), step];
      applied = steps.length;
      lastSeq = Math.max(lastSeq, step.seq);
      return done();
    },
    replaceStep(step) {
      steps = steps.map((s) => (s.seq === step.seq ? step : s));
      return done();
    },
    setUndone(seq, undone) {
      const at = steps.findIndex((s) => s.seq === seq);
      if (at >= 0) applied = undone ? at : at + 1;
      return done();
    },
    trimBefore(seq) {
      const kept = steps.filter((s) => s.seq >= seq);
      applied -= steps.length - kept.length;
      steps = kept;
      return done();
    },
  };
}
