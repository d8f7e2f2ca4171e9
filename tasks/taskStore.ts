import type { TaskRepository } from "../storage/taskRepository";
import { createPersistedStore } from "../ui/persistedStore";
import type { PreferenceStorageSource } from "../ui/preferenceStorage";
import type { Listener } from "../ui/store";
import { type TaskAction, applyAction } from "./actions/applyAction";
import type { TaskList } from "./task";
import { TaskSync } from "./taskSync";
import { flattenTasks, refreshDerived, visibilityIds, visibleTasks } from "./tree";

export interface TaskState {
  taskList: TaskList;
  visibleTaskList: TaskList;
  hiddenTaskIds: string[];
  collapsedTaskIds: string[];
  hiddenRootCount: number;
}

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
  repository: Pick<TaskRepository, "getAll" | "insert" | "update" | "delete">;
  storage?: PreferenceStorageSource;
}

// Only the view state survives restarts outside the database; the tasks are read again.
const VISIBILITY_KEY = "taskListVisibility";

// The remembered ids as a set; a document that holds anything but a list of texts holds none.
function idSet(ids: unknown): Set<string> {
  return new Set(Array.isArray(ids) ? ids.filter((id): id is string => typeof id === "string") : []);
}

function viewState(list: TaskList): TaskState {
  return { taskList: list, visibleTaskList: visibleTasks(list), ...visibilityIds(list) };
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
      const { taskList, visibleTaskList } = store.getState();
      // The old list is a value: records are never changed in place, so it needs no copy.
      const result = refreshDerived(applyAction(taskList, visibleTaskList, action));
      if (result === taskList) return { updated: false };
      store.setState(viewState(result));
      sync.push(result);
      return { updated: true };
    },

    synced: () => sync.settled(),
  };
}
