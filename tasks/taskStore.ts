import { createPersistedStore } from "../foundation/persistedStore";
import type { PreferenceStorageSource } from "../foundation/preferenceStorage";
import type { Listener } from "../foundation/store";
import { type TaskAction, applyAction } from "./actions/applyAction";
import type { TaskRecords } from "./taskRecords";
import { TaskSync } from "./taskSync";
import { flattenTasks } from "./tree";
import { nextViewState, type TaskViewState, viewState } from "./viewState";

export type TaskState = TaskViewState;

export interface TaskStore {
  getState: () => TaskState;
  subscribe: (listener: Listener) => () => void;
  /** Reads every task from the database and builds the list, marking the remembered hidden and collapsed tasks. */
  fetchAll: () => Promise<void>;
  /** Applies the action at once and writes the difference to the database in the background. */
  dispatch: (action: TaskAction) => { updated: boolean };
  /** Resolves once every sync started so far has run. */
  synced: () => Promise<void>;
}

export interface TaskStoreOptions {
  repository: TaskRecords;
  storage?: PreferenceStorageSource;
}

// Only the view state survives restarts outside the database; the tasks are read again.
const VISIBILITY_KEY = "taskListVisibility";

// The remembered ids as a set; a document that holds anything but a list of texts holds none.
function idSet(ids: unknown): Set<string> {
  return new Set(Array.isArray(ids) ? ids.filter((id): id is string => typeof id === "string") : []);
}

export function createTaskStore({ repository, storage }: TaskStoreOptions): TaskStore {
  const store = createPersistedStore<TaskState>(
    { taskList: [], visibleTaskList: [], hiddenTaskIds: [], collapsedTaskIds: [], hiddenRootCount: 0 },
    { key: VISIBILITY_KEY, storage, fields: ["hiddenTaskIds", "collapsedTaskIds"] },
  );
  const sync = new TaskSync(repository);

  return {
    getState: store.getState,
    subscribe: store.subscribe,

    async fetchAll() {
      const rows = await repository.getAll();
      const { hiddenTaskIds, collapsedTaskIds } = store.getState();
      const list = flattenTasks(rows, idSet(hiddenTaskIds), idSet(collapsedTaskIds));
      sync.reset(list);
      store.setState(viewState(list));
    },

    dispatch(action) {
      const state = store.getState();
      // The old list is a value: records are never changed in place, so it needs no copy.
      const result = applyAction(state.taskList, state.visibleTaskList, action);
      if (result === state.taskList) return { updated: false };
      const next = nextViewState(state, result);
      store.setState(next);
      sync.push(next.taskList);
      return { updated: true };
    },

    synced: () => sync.settled(),
  };
}
