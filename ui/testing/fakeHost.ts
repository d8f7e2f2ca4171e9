import type { NewTaskHistory, RunChange, RunCorrection, StoredRows, StoredTask, TaskHistory } from "../../foundation/records";
import { memoryPreferences } from "../../foundation/testing/memoryPreferences";
import { fakeSyncHost } from "../../sync/testing/fakeSyncHost";
import type { TaskChanges } from "../../tasks/taskRecords";
import { memoryUndoRecords } from "../../tasks/testing/memoryUndoRecords";
import type { SoundPlayer } from "../../timers/alerts";
import type { PresenceWatch } from "../../host/desktop/presence";
import type { StatusIconItemId, StatusIconView } from "../../host/desktop/statusIcon";
import type { DesktopHost } from "../desktop/desktopHost";
import type { UiDependencies } from "../startUi";

/** A desktop that records what the page asks of it and lets a test send its reports. */
export function fakeDesktop() {
  const watches: PresenceWatch[] = [];
  const views: StatusIconView[] = [];
  let autostartEnabled = false;
  const listeners = {
    away: new Set<(since: number) => void>(),
    back: new Set<(at: number) => void>(),
    item: new Set<(id: StatusIconItemId) => void>(),
  };
  const subscribe =
    <T>(set: Set<(value: T) => void>) =>
    (listener: (value: T) => void) => {
      set.add(listener);
      return () => set.delete(listener);
    };
  const host: DesktopHost = {
    autostart: {
      isEnabled: () => Promise.resolve(autostartEnabled),
      set: (enabled) => {
        autostartEnabled = enabled;
        return Promise.resolve();
      },
    },
    watchPresence: (watch) => {
      watches.push(watch);
      return Promise.resolve({ away: false, since: null });
    },
    onAway: subscribe(listeners.away),
    onBack: subscribe(listeners.back),
    showStatusIcon: (view) => {
      views.push(view);
      return Promise.resolve();
    },
    onStatusIconItem: subscribe(listeners.item),
  };
  return {
    host,
    watches,
    views,
    away: (since: number) => {
      for (const listener of listeners.away) listener(since);
    },
    back: (at: number) => {
      for (const listener of listeners.back) listener(at);
    },
    choose: (id: StatusIconItemId) => {
      for (const listener of listeners.item) listener(id);
    },
  };
}

/** A player that, like the page's audio element, refuses a volume outside 0 to 1 by throwing. */
export function audioLikePlayer(): SoundPlayer & { plays: number[]; prepared: boolean } {
  let volume = 1;
  const plays: number[] = [];
  return {
    plays,
    prepared: false,
    prepare() {
      this.prepared = true;
    },
    currentTime: 0,
    get volume() {
      return volume;
    },
    set volume(value: number) {
      if (!(value >= 0 && value <= 1)) throw new DOMException("The index is not in the allowed range.", "IndexSizeError");
      volume = value;
    },
    play() {
      plays.push(volume);
      return Promise.resolve();
    },
  };
}

const STAMP = "2026-12-16T08:00:00.000Z";

/** A parent with one child, and a task of its own: the shape of a first start's sample tasks. */
const SAMPLE_TASKS: StoredTask[] = [
  { id: "parent", parent_id: null, position: "a0", title: "親", done_at: null, today: false, created_at: STAMP, updated_at: STAMP },
  { id: "child", parent_id: "parent", position: "a0", title: "子", done_at: null, today: false, created_at: STAMP, updated_at: STAMP },
  { id: "single", parent_id: null, position: "a1", title: "単", done_at: null, today: false, created_at: STAMP, updated_at: STAMP },
];

// What the UI is started over in the tests: the preference storage in memory, task and history
// records in memory, a host that finds no update and shows every notification, and a player
// as strict as the audio element. A test replaces any part of it.
export function fakeHost(options: { preferences?: Record<string, string> } = {}) {
  const preferences = memoryPreferences(options.preferences);
  const tasks = new Map(SAMPLE_TASKS.map((task) => [task.id, task]));
  const runs: TaskHistory[] = [];
  const notified: [string, string][] = [];
  const player = audioLikePlayer();
  const desktop = fakeDesktop();
  const sync = fakeSyncHost();
  const historyRecords = {
    getToday: () => Promise.resolve([...runs]),
    insert: (run: NewTaskHistory) => {
      const row: TaskHistory = {
        id: `run-${String(runs.length + 1)}`,
        task_id: run.taskId ?? null,
        status: run.status,
        target_time: run.targetTime,
        elapsed_time: run.elapsedTime,
        title_snapshot: run.titleSnapshot ?? "",
        ancestor_titles_snapshot: JSON.stringify(run.ancestorTitlesSnapshot ?? []),
        created_at: run.endedAt ?? STAMP,
        updated_at: STAMP,
      };
      runs.push(row);
      return Promise.resolve(row);
    },
  };
  const dependencies: UiDependencies = {
    preferences: () => preferences,
    taskRecords: {
      getAll: () => Promise.resolve([...tasks.values()]),
      getByIds: (ids) => Promise.resolve(ids.flatMap((id) => tasks.get(id) ?? [])),
      insert: (task) => {
        tasks.set(task.id, task);
        return Promise.resolve();
      },
      update: (id: string, fields: TaskChanges) => {
        const task = tasks.get(id);
        if (task) tasks.set(id, { ...task, ...fields });
        return Promise.resolve();
      },
      delete: (id) => {
        tasks.delete(id);
        return Promise.resolve();
      },
    },
    undoRecords: memoryUndoRecords(),
    historyRecords,
    reportRecords: {
      getBetween: (from: string, to: string) =>
        Promise.resolve(runs.filter((run) => run.created_at >= from && run.created_at < to)),
      // The fake sums no days: the views under test here show no year.
      getDayTotals: () => Promise.resolve([]),
      get: (id: string) => Promise.resolve(runs.find((run) => run.id === id)),
      correct: (id: string, correction: RunCorrection) => {
        const at = runs.findIndex((run) => run.id === id);
        const run = runs[at];
        if (run) runs[at] = { ...run, status: correction.status, elapsed_time: correction.elapsedTime };
        return Promise.resolve(runs[at]);
      },
      remove: (id: string) => {
        const at = runs.findIndex((run) => run.id === id);
        if (at >= 0) runs.splice(at, 1);
        return Promise.resolve();
      },
      insert: (run: NewTaskHistory) => historyRecords.insert(run),
      writeRuns: (changes: readonly RunChange[], side: "before" | "after") => {
        for (const change of changes) {
          const at = runs.findIndex((run) => run.id === change.id);
          const row = change[side];
          if (row === null) {
            if (at >= 0) runs.splice(at, 1);
          } else if (at >= 0) runs[at] = row;
          else runs.push(row);
        }
        return Promise.resolve();
      },
    },
    archiveRecords: {
      readAll: () =>
        Promise.resolve({
          tasks: [...tasks.values()].map((task) => ({ ...task, today: task.today ? 1 : 0 })),
          task_histories: [...runs],
        }),
      replaceAll: (rows: StoredRows) => {
        tasks.clear();
        for (const task of rows.tasks) tasks.set(task.id, { ...task, today: task.today === 1 });
        runs.splice(0, runs.length, ...rows.task_histories);
        return Promise.resolve();
      },
    },
    // The user cancels every chooser unless a test answers otherwise.
    backups: {
      list: () => Promise.resolve([]),
      restore: () => Promise.reject(new Error("no backups here")),
      keepCurrent: () => Promise.resolve(),
    },
    files: {
      saveTextAs: () => Promise.resolve(null),
      saveRunsCsvAs: () => Promise.resolve(null),
      openText: () => Promise.resolve(null),
    },
    updaterHost: {
      appVersion: () => Promise.resolve("0.4.0"),
      onCloseRequested: () => Promise.resolve(),
      destroyWindow: () => Promise.resolve(),
      check: () => Promise.resolve(null),
    },
    syncHost: sync.host,
    player,
    notifications: {
      notify: (title, body) => {
        notified.push([title, body]);
        return Promise.resolve();
      },
      permission: () => "granted",
      isPermissionGranted: () => Promise.resolve(true),
      requestPermission: () => Promise.resolve("granted"),
    },
    desktop: desktop.host,
  };
  return { preferences, tasks, runs, notified, player, desktop, sync, dependencies };
}
