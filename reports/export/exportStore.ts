import { type Clock, localDateKey } from "../../foundation/clock";
import type { StoredRows } from "../../foundation/records";
import { createStore, type Listener } from "../../foundation/store";
import type { TaskPaths } from "../runPath";
import { archiveText, parseArchive } from "./archive";
import { runsCsv } from "./runsCsv";

/** The whole database at once: read for an export, replaced by an import. */
export interface ArchiveRecords {
  readAll: () => Promise<StoredRows>;
  replaceAll: (rows: StoredRows) => Promise<void>;
}

/** The desktop's file chooser: the user picks the place, the page only hands over the text. */
export interface FileChooser {
  saveTextAs: (suggestedName: string, content: string) => Promise<string | null>;
  openText: () => Promise<{ path: string; content: string } | null>;
}

export type ExportOutcome = "exported" | "imported" | "exportFailed" | "importFailed" | null;

export interface ExportState {
  busy: boolean;
  /** What the last export or import came to, for one line beside the buttons. */
  outcome: ExportOutcome;
}

export interface ExportStore {
  getState: () => ExportState;
  subscribe: (listener: Listener) => () => void;
  exportCsv: () => Promise<void>;
  exportJson: () => Promise<void>;
  /** Replaces every task and run with those of a chosen full export. */
  importJson: () => Promise<void>;
}

export interface ExportStoreOptions {
  records: ArchiveRecords;
  files: FileChooser;
  tasks: TaskPaths;
  clock: Pick<Clock, "now">;
  /** Before an import replaces every row: keeps the database as it is where it can be restored. */
  beforeReplace: () => Promise<void>;
  /** After an import: whatever shows tasks or runs reads them again. */
  onImported: () => void;
}

export function createExportStore(options: ExportStoreOptions): ExportStore {
  const store = createStore<ExportState>({ busy: false, outcome: null });

  async function run(work: () => Promise<ExportOutcome>, failed: ExportOutcome) {
    if (store.getState().busy) return;
    store.setState({ busy: true, outcome: null });
    try {
      store.setState({ busy: false, outcome: await work() });
    } catch (error) {
      console.error("Failed to export or import:", error);
      store.setState({ busy: false, outcome: failed });
    }
  }

  const stamp = () => localDateKey(options.clock.now());

  async function save(name: string, content: () => Promise<string>): Promise<ExportOutcome> {
    const path = await options.files.saveTextAs(name, await content());
    return path === null ? null : "exported";
  }

  return {
    getState: store.getState,
    subscribe: store.subscribe,
    exportCsv: () =>
      run(
        () =>
          save(`nubo-履歴-${stamp()}.csv`, async () => runsCsv((await options.records.readAll()).task_histories, options.tasks)),
        "exportFailed",
      ),
    exportJson: () =>
      run(
        () =>
          save(`nubo-${stamp()}.json`, async () =>
            archiveText(await options.records.readAll(), new Date(options.clock.now()).toISOString()),
          ),
        "exportFailed",
      ),
    importJson: () =>
      run(async () => {
        const chosen = await options.files.openText();
        if (chosen === null) return null;
        const rows = parseArchive(chosen.content);
        await options.beforeReplace();
        await options.records.replaceAll(rows);
        options.onImported();
        return "imported";
      }, "importFailed"),
  };
}
