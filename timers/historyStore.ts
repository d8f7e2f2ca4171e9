import type { NewTaskHistory, TaskHistory } from "../foundation/records";
import { createStore, type Listener } from "../foundation/store";

/** Where the history reads today's runs and records new ones. */
export interface HistoryRecords {
  /** The runs created on today's local date, in insertion order. */
  getToday: () => Promise<TaskHistory[]>;
  /** Stores a run and returns it as stored. */
  insert: (run: NewTaskHistory) => Promise<TaskHistory | undefined>;
}

export interface HistoryState {
  /** Today's runs, oldest first: those read at start, then those added since. */
  taskHistories: TaskHistory[];
  /** How many runs the first load returned; null until it has finished. Squares from here on may drop in. */
  initialCount: number | null;
}

export interface HistoryStore {
  getState: () => HistoryState;
  subscribe: (listener: Listener) => () => void;
  /** Reads the runs created on today's local date. */
  fetchToday: () => Promise<TaskHistory[]>;
  /** Writes a finished run and, once it is stored, appends the stored row. */
  add: (run: NewTaskHistory) => Promise<void>;
}

export function createHistoryStore({ repository }: { repository: HistoryRecords }): HistoryStore {
  const store = createStore<HistoryState>({ taskHistories: [], initialCount: null });
  return {
    getState: store.getState,
    subscribe: store.subscribe,

    async fetchToday() {
      const before = store.getState().taskHistories;
      let rows: TaskHistory[];
      try {
        rows = await repository.getToday();
      } catch (error) {
        // The box stays as it is; a later run still drops in.
        if (store.getState().initialCount === null)
          store.setState({ initialCount: store.getState().taskHistories.length });
        throw error;
      }
      // A run that ended while the read was under way is kept, unless the read already saw it.
      const seen = new Set(rows.map((row) => row.id));
      const addedMeanwhile = store.getState().taskHistories.filter((row) => !before.includes(row) && !seen.has(row.id));
      const { initialCount } = store.getState();
      store.setState({ taskHistories: [...rows, ...addedMeanwhile], initialCount: initialCount ?? rows.length });
      return rows;
    },

    async add(run) {
      try {
        const row = await repository.insert(run);
        // Appended to the list as it is now: two runs ending close together are both kept.
        if (row) store.setState({ taskHistories: [...store.getState().taskHistories, row] });
      } catch (error) {
        console.error("Failed to record the timer run:", error);
      }
    },
  };
}
