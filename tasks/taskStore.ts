import type { RunChange } from "../foundation/records";
import { createPersistedStore } from "../foundation/persistedStore";
import type { PreferenceStorageSource } from "../foundation/preferenceStorage";
import type { Listener } from "../foundation/store";
import type { TaskAction } from "./actions/applyAction";
import { toggleCollapse } from "./actions/marks";
import type { TaskRecords } from "./taskRecords";
import { TaskSync } from "./taskSync";
import { indexOfTask } from "./queries";
import { flattenTasks } from "./tree";
import { applyRows } from "./undo/applyRows";
import type { StepSide } from "./undo/listEdits";
import { type RowChange, rowChanges, sameRow, storedRow } from "./undo/rowChanges";
import { actionCarets, type Caret, type EditSource } from "./undo/stepShape";
import { type HistoryWrite, type TakenStep, UndoHistory } from "./undo/undoHistory";
import type { UndoRecords } from "./undo/undoRecords";
import { nextViewState, type TaskViewState, viewState } from "./viewState";
import { applyActionInZoom } from "./zoom/zoomedActions";
import { isInZoom, shownRows } from "./zoom/zoomedRows";
import { zoomOutTarget } from "./zoom/zoomPath";

export interface TaskState extends TaskViewState {
  /** The task whose branch alone the list shows, or null for the whole list. */
  zoomedTaskId: string | null;
}

/** What the caller knows of a change beyond the action itself, for the undo history. */
export interface DispatchContext {
  /** The caret offset in the action's own row just before the action; absent when no title held it. */
  offset?: number | null;
  /** Typing and compositions group differently from commands; a command is the default. */
  source?: EditSource;
  /** Where the caller puts the caret after the action, when it is not where the action itself leaves it. */
  caretAfter?: Caret;
}

/** Where the caret goes after an undo or redo: the task's row, made visible, at the offset (null: the end). */
export type UndoneCaret = Caret | null;

export interface TaskStore {
  getState: () => TaskState;
  subscribe: (listener: Listener) => () => void;
  /** Reads every task and the undo history from the database and builds the list, marking the remembered hidden and collapsed tasks. */
  fetchAll: () => Promise<void>;
  /** Applies the action at once, records it in the undo history and writes both to the database in the background. */
  dispatch: (action: TaskAction, context?: DispatchContext) => { updated: boolean };
  /** Reverts the newest applied step; undefined when there is none, else where the caret was just before it. */
  undo: () => { caret: UndoneCaret } | undefined;
  /** Applies the oldest undone step again; undefined when there is none, else where the caret was just after it. */
  redo: () => { caret: UndoneCaret } | undefined;
  /** Shows only the task's branch, opening the task if it is collapsed; null shows the whole list. */
  zoomTo: (taskId: string | null) => void;
  /** Zooms out one level: to the zoomed task's parent, or to the whole list. */
  zoomOut: () => void;
  /** Zooms out as far as needed for the task to be in the zoomed branch. */
  zoomToInclude: (taskId: string) => void;
  /**
   * Makes the task a visible row: its hidden or collapsed ancestors opened and the task shown,
   * the same way undo reaches the task of its caret. View state only: no step, no write of rows.
   * False when the list holds no such task.
   */
  reveal: (taskId: string) => boolean;
  /**
   * Records a correction of recorded runs, already written, as one step of the same history, so
   * that undo and redo walk corrections and list edits in the order they were made.
   */
  recordRuns: (changes: readonly RunChange[]) => void;
  /**
   * Reads these tasks' rows again after someone else wrote them (another device's changes) and
   * puts them into the list. Not a step: undo walks only this device's own edits. A task with
   * an edit of this device not yet written keeps it: the edit is newer, and goes out as one.
   */
  mergeStored: (taskIds: readonly string[]) => Promise<void>;
  /** Resolves once every sync started so far has run. */
  synced: () => Promise<void>;
}

/** Writes recorded runs back as one side of a correction had them. */
export interface RunWriter {
  /** Each run as `side` has it: written whole, or removed where it did not exist then. */
  writeRuns: (changes: readonly RunChange[], side: StepSide) => Promise<void>;
}

export interface TaskStoreOptions {
  repository: TaskRecords;
  undoRecords: UndoRecords;
  /** Where undo and redo write recorded runs back; without it, a step of runs is walked past unwritten. */
  runWriter?: RunWriter;
  storage?: PreferenceStorageSource;
  /** Milliseconds on a steady clock, for telling a pause in typing. */
  now?: () => number;
}

// Only the view state survives restarts outside the database; the tasks are read again.
const VISIBILITY_KEY = "taskListVisibility";

// The remembered ids as a set; a document that holds anything but a list of texts holds none.
function idSet(ids: unknown): Set<string> {
  return new Set(Array.isArray(ids) ? ids.filter((id): id is string => typeof id === "string") : []);
}

const actionTaskId = (action: TaskAction): string | null => {
  const payload = action.payload;
  if (payload === undefined) return null;
  if ("targetId" in payload) return payload.targetId;
  return payload.taskId ?? null;
};

export function createTaskStore({
  repository,
  undoRecords,
  runWriter,
  storage,
  now = () => performance.now(),
}: TaskStoreOptions): TaskStore {
  const store = createPersistedStore<TaskState>(
    {
      taskList: [],
      visibleTaskList: [],
      hiddenTaskIds: [],
      collapsedTaskIds: [],
      hiddenRootCount: 0,
      zoomedTaskId: null,
    },
    {
      key: VISIBILITY_KEY,
      storage,
      fields: ["hiddenTaskIds", "collapsedTaskIds", "zoomedTaskId"],
      nullableKinds: { zoomedTaskId: "string" },
    },
  );

  // The zoom follows its task: once the task is gone (deleted, or its creation undone), the whole list shows.
  const setState = (next: TaskViewState) => {
    const { zoomedTaskId } = store.getState();
    const zoomGone = zoomedTaskId !== null && indexOfTask(next.taskList, zoomedTaskId) < 0;
    store.setState({ ...next, zoomedTaskId: zoomGone ? null : zoomedTaskId });
  };

  const zoomTo = (taskId: string | null) => {
    const state = store.getState();
    const task = taskId === null ? undefined : state.taskList[indexOfTask(state.taskList, taskId)];
    const target = task?.id ?? null;
    if (task?.collapsed === true) setState(nextViewState(state, toggleCollapse(state.taskList, { taskId: task.id })));
    if (store.getState().zoomedTaskId !== target) store.setState({ ...store.getState(), zoomedTaskId: target });
  };

  const zoomToInclude = (taskId: string) => {
    const { taskList } = store.getState();
    let target = store.getState().zoomedTaskId;
    while (target !== null && !isInZoom(taskList, target, taskId)) target = zoomOutTarget(taskList, target);
    zoomTo(target);
  };
  const sync = new TaskSync(repository);
  const history = new UndoHistory(undoRecords);

  // Writes one side of a step into the list; the step's own write follows the rows.
  const walk = (taken: TakenStep | undefined, side: StepSide, caret: UndoneCaret) => {
    if (taken === undefined) return undefined;
    const { step, write } = taken;
    const state = store.getState();
    const list = step.changes.length === 0 ? state.taskList : applyRows(state.taskList, step.changes, side, caret?.taskId ?? null);
    const next = list === state.taskList ? state : nextViewState(state, list);
    setState(next);
    if (caret !== null) zoomToInclude(caret.taskId);
    // The runs are written before the step is marked, as the rows of a task step are.
    const writeRuns = step.runs.length === 0 || runWriter === undefined ? [] : [() => runWriter.writeRuns(step.runs, side)];
    sync.push(next.taskList, [...writeRuns, write]);
    return { caret };
  };

  return {
    getState: store.getState,
    subscribe: store.subscribe,

    async fetchAll() {
      const [rows, steps] = await Promise.all([repository.getAll(), undoRecords.getSteps()]);
      const { hiddenTaskIds, collapsedTaskIds } = store.getState();
      const list = flattenTasks(rows, idSet(hiddenTaskIds), idSet(collapsedTaskIds));
      sync.reset(list);
      history.load(steps);
      setState(viewState(list));
    },

    dispatch(action, context = {}) {
      const state = store.getState();
      // The old list is a value: records are never changed in place, so it needs no copy.
      const rows = shownRows(state);
      const result = applyActionInZoom(state.taskList, rows, state.zoomedTaskId, action);
      if (result === state.taskList) return { updated: false };
      const next = nextViewState(state, result);
      setState(next);
      // Collapsing and the filters change no stored row: they are view state, not steps.
      const changes = rowChanges(state.taskList, next.taskList);
      const offset = context.offset ?? null;
      let following: HistoryWrite[] = [];
      if (changes.length > 0) {
        const carets = actionCarets(action, offset, { list: state.taskList, visible: rows }, changes);
        following = history.record(changes, {
          source: context.source ?? "command",
          taskId: actionTaskId(action),
          at: now(),
          caretBefore: carets.caretBefore,
          caretAfter: context.caretAfter ?? carets.caretAfter,
        });
      }
      sync.push(next.taskList, following);
      return { updated: true };
    },

    undo() {
      const taken = history.undo();
      return walk(taken, "before", taken?.step.caretBefore ?? null);
    },

    redo() {
      const taken = history.redo();
      return walk(taken, "after", taken?.step.caretAfter ?? null);
    },

    zoomTo,
    zoomOut: () => {
      const { taskList, zoomedTaskId } = store.getState();
      zoomTo(zoomOutTarget(taskList, zoomedTaskId));
    },
    zoomToInclude,
    reveal(taskId) {
      const state = store.getState();
      if (indexOfTask(state.taskList, taskId) < 0) return false;
      const list = applyRows(state.taskList, [], "after", taskId);
      if (list !== state.taskList) store.setState(nextViewState(state, list));
      zoomToInclude(taskId);
      return true;
    },
    recordRuns(changes) {
      if (changes.length === 0) return;
      sync.push(store.getState().taskList, history.recordRuns(changes));
    },

    async mergeStored(taskIds) {
      if (taskIds.length === 0) return;
      await sync.settled();
      const wanted = new Set(taskIds);
      // Only the rows named: a pass that changed one task reads one row, not the whole list.
      const rows = new Map((await repository.getByIds([...wanted])).map((row) => [row.id, row]));
      const state = store.getState();
      const current = new Map(state.taskList.filter((task) => wanted.has(task.id)).map((task) => [task.id, task]));
      const changes: RowChange[] = [];
      for (const id of wanted) {
        const task = current.get(id);
        if (sync.unwritten(id, task)) continue;
        const before = task === undefined ? null : storedRow(task);
        const after = rows.get(id) ?? null;
        if (!sameRow(before, after)) changes.push({ id, before, after });
      }
      if (changes.length === 0) return;
      const list = applyRows(state.taskList, changes, "after", null);
      setState(nextViewState(state, list));
      sync.adopt(list, changes.map((change) => change.id));
    },

    synced: () => sync.settled(),
  };
}
