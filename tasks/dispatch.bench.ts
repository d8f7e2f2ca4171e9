import { afterAll, bench, describe } from "vitest";
import type { StoredTask } from "../foundation/records";
import { keyBetween } from "./orderKey";
import { findSiblingBackward, findSiblingForward, indexOfTask, subtreeEnd } from "./queries";
import { createTaskStore, type TaskStore } from "./taskStore";
import { fixedTaskRecords } from "./testing/fixedTaskRecords";
import { memoryUndoRecords } from "./testing/memoryUndoRecords";

const STAMP = "2026-01-01T00:00:00.000Z";
const SIZES = [100, 10_000, 100_000];

// Ten top-level tasks, every task with up to ten children: a few levels deep, like a real list.
function rows(size: number): StoredTask[] {
  const keys: string[] = [];
  for (let j = 0; j < 10; j++) keys.push(keyBetween(keys.at(-1), null));
  return Array.from({ length: size }, (_, k) => ({
    id: `t${k}`,
    parent_id: k < 10 ? null : `t${Math.floor(k / 10) - 1}`,
    position: keys[k % 10] as string,
    title: `task ${k}`,
    done_at: null,
    today: false,
    created_at: STAMP,
    updated_at: STAMP,
  }));
}

async function loadedStore(size: number): Promise<TaskStore> {
  const all = rows(size);
  const documents = new Map<string, string>();
  const store = createTaskStore({
    repository: fixedTaskRecords(all),
    undoRecords: memoryUndoRecords(),
    storage: () => ({
      getItem: (key) => documents.get(key) ?? null,
      setItem: (key, value) => void documents.set(key, value),
      removeItem: (key) => void documents.delete(key),
    }),
  });
  await store.fetchAll();
  return store;
}

// A task around the middle of the list with a previous and a next sibling.
function middleTask(store: TaskStore): string {
  const list = store.getState().taskList;
  for (let i = Math.floor(list.length / 2); i < list.length; i++) {
    const task = list[i];
    if (task === undefined) break;
    const end = subtreeEnd(list, i, task.depth);
    const hasPrevious = findSiblingBackward(list, i - 1, task.depth, task.parent_id) >= 0;
    const hasNext = findSiblingForward(list, end + 1, task.depth, task.parent_id) >= 0;
    if (hasPrevious && hasNext) return task.id;
  }
  throw new Error("no middle task");
}

// Enough runs on the large lists for a meaningful 95th percentile.
const OPTIONS = { time: 1_000, iterations: 40 };

interface Subject {
  store: TaskStore;
  taskId: string;
  /** Flips on every run, so that runs alternate between two changes. */
  flip: boolean;
}

// Vitest's report has no median or 95th percentile, so each bench keeps the durations of its
// measured runs, printed at the end. Each bench loads its own list before its warm-up and drops
// it after its runs, so that no other bench's lists burden the heap.
const figures: { name: string; samples: number[] }[] = [];

function benchDispatch(name: string, size: number, step: (subject: Subject) => void | Promise<void>): void {
  const samples: number[] = [];
  figures.push({ name, samples });
  let subject: Subject | undefined;
  const setup = async (_task: unknown, mode: string) => {
    if (mode === "warmup") {
      const store = await loadedStore(size);
      subject = { store, taskId: middleTask(store), flip: false };
    }
    samples.length = 0;
  };
  const teardown = (_task: unknown, mode: string) => {
    if (mode === "run") subject = undefined;
  };
  const next = () => {
    const current = subject as Subject;
    current.flip = !current.flip;
    return current;
  };
  // A step that returns nothing is timed synchronously, so the sync's background work is not counted.
  const run =
    step.constructor.name === "AsyncFunction"
      ? async () => {
          const current = next();
          const start = performance.now();
          await step(current);
          samples.push(performance.now() - start);
        }
      : () => {
          const current = next();
          const start = performance.now();
          void step(current);
          samples.push(performance.now() - start);
        };
  bench(name, run, { ...OPTIONS, setup, teardown });
}

function enterOrJoin({ store, taskId, flip }: Subject): void {
  if (flip) {
    store.dispatch({ type: "addRow", payload: { targetId: taskId, title: "", direction: "before" } });
    return;
  }
  const list = store.getState().taskList;
  const added = list[indexOfTask(list, taskId) - 1];
  if (added !== undefined) store.dispatch({ type: "deleteRow", payload: { taskId: added.id, direction: "before" } });
}

function percentile(sorted: number[], p: number): number {
  return sorted[Math.max(0, Math.ceil(sorted.length * p) - 1)] ?? NaN;
}

afterAll(() => {
  const lines = figures.map(({ name, samples }) => {
    const sorted = [...samples].sort((a, b) => a - b);
    return `${name.padEnd(48)} median ${percentile(sorted, 0.5).toFixed(4)} ms   p95 ${percentile(sorted, 0.95).toFixed(4)} ms   (${sorted.length} runs)`;
  });
  console.log(["", ...lines].join("\n"));
});

for (const size of SIZES) {
  describe(`dispatch on ${size} tasks`, () => {
    benchDispatch(`updateTitle (${size})`, size, ({ store, taskId, flip }) => {
      store.dispatch({ type: "updateTitle", payload: { taskId, newTitle: flip ? "typed a" : "typed ab" } });
    });

    // Each indent is undone by an outdent, so that every other run indents the same task.
    benchDispatch(`indent, alternating with outdent (${size})`, size, ({ store, taskId, flip }) => {
      store.dispatch({ type: flip ? "indent" : "outdent", payload: { taskId } });
    });

    benchDispatch(`move, alternating down and up (${size})`, size, ({ store, taskId, flip }) => {
      store.dispatch({ type: "move", payload: { taskId, direction: flip ? "down" : "up" } });
    });

    benchDispatch(`updateTitle with its sync drained (${size})`, size, async ({ store, taskId, flip }) => {
      store.dispatch({ type: "updateTitle", payload: { taskId, newTitle: flip ? "typed a" : "typed ab" } });
      await store.synced();
    });

    // Enter at the start of a title adds an empty row above it; Backspace in that row joins it back.
    benchDispatch(`Enter, alternating with Backspace (${size})`, size, (subject) => {
      enterOrJoin(subject);
    });

    benchDispatch(`Enter and Backspace with their sync drained (${size})`, size, async (subject) => {
      enterOrJoin(subject);
      await subject.store.synced();
    });
  });
}
