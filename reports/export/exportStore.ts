import { type Clock, localDateKey } from "../../foundation/clock";
import type { StoredRows } from "../../foundation/records";
import { createStore, type Listener } from "../../foundation/store";
import { STATUS_LABELS } from "../statusLabels";
import { archiveText, parseArchive } from "./archive";

/** The whole database at once: read for an export, replaced by an import. */
export interface ArchiveRecords {
  readAll: () => Promise<StoredRows>;
  replaceAll: (rows: StoredRows) => Promise<void>;
}

/** The words of a runs export: its header line and the name of each kind of run. */
export interface RunsCsvTexts {
  header: readonly string[];
  statusLabels: Readonly<Record<string, string>>;
}

/** The desktop's file chooser: the user picks the place, the page only hands over the text. */
export interface FileChooser {
  saveTextAs: (suggestedName: string, content: string) => Promise<string | null>;
  /**
   * The same for every run as CSV, which the host builds beside the rows in the page's words:
   * UTF-8 with a byte-order mark, CR LF, quoted as spreadsheets read it, local days and times,
   * and each task's ancestors as "A / B".
   */
  saveRunsCsvAs: (suggestedName: string, texts: RunsCsvTexts) => Promise<string | null>;
  openText: () => Promise<{ path: string; content: string } | null>;
}

const RUNS_CSV_TEXTS: RunsCsvTexts = {
  header: ["日付", "開始", "終了", "結果", "経過（秒）", "目標（秒）", "タスク", "階層"],
  statusLabels: Object.fromEntries(STATUS_LABELS),
};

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

  const outcomeOf = (path: string | null): ExportOutcome => (path === null ? null : "exported");

  return {
    getState: store.getState,
    subscribe: store.subscribe,
    exportCsv: () =>
      run(async () => outcomeOf(await options.files.saveRunsCsvAs(`nubo-履歴-${stamp()}.csv`, RUNS_CSV_TEXTS)), "exportFailed"),
    exportJson: () =>
      run(async () => {
        const content = archiveText(await options.records.readAll(), new Date(options.clock.now()).toISOString());
        return outcomeOf(await options.files.saveTextAs(`nubo-${stamp()}.json`, content));
      }, "exportFailed"),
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
