import { describe, expect, it, vi } from "vitest";
import type { StoredRows } from "../../foundation/records";
import { inZone, restoreZoneAfterEach } from "../testing/timeZone";
import { archiveText } from "./archive";
import { createExportStore, type ExportStoreOptions } from "./exportStore";

restoreZoneAfterEach();

const ROWS: StoredRows = {
  tasks: [{ id: "t", parent_id: null, position: "a0", title: "書く", done_at: null, today: 0, created_at: "x", updated_at: "x" }],
  task_histories: [],
};

function setUp(chosen: { path: string; content: string } | null) {
  const order: string[] = [];
  const options: ExportStoreOptions = {
    records: {
      readAll: vi.fn(() => Promise.resolve(ROWS)),
      replaceAll: vi.fn(() => {
        order.push("replace");
        return Promise.resolve();
      }),
    },
    files: {
      saveTextAs: vi.fn(() => Promise.resolve(null)),
      saveRunsCsvAs: vi.fn(() => Promise.resolve(null)),
      openText: vi.fn(() => Promise.resolve(chosen)),
    },
    clock: { now: () => Date.parse("2026-06-01T03:00:00.000Z") },
    beforeReplace: vi.fn(() => {
      order.push("keep");
      return Promise.resolve();
    }),
    onImported: vi.fn(() => order.push("told")),
  };
  return { exporter: createExportStore(options), options, order };
}

describe("export and import", () => {
  it("keeps the database as a backup, then replaces it, then tells the window", async () => {
    const { exporter, options, order } = setUp({ path: "/a.json", content: archiveText(ROWS, "2026-06-01T00:00:00.000Z") });
    await exporter.importJson();
    expect(order).toEqual(["keep", "replace", "told"]);
    expect(options.records.replaceAll).toHaveBeenCalledWith(ROWS);
    expect(exporter.getState()).toEqual({ busy: false, outcome: "imported" });
  });

  it("touches nothing for a file that is no export, or when the chooser is cancelled", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const broken = setUp({ path: "/a.json", content: '{"format":"nubo-export","version":1}' });
    await broken.exporter.importJson();
    expect(broken.order).toEqual([]);
    expect(broken.exporter.getState().outcome).toBe("importFailed");
    const cancelled = setUp(null);
    await cancelled.exporter.importJson();
    expect(cancelled.order).toEqual([]);
    expect(cancelled.exporter.getState().outcome).toBeNull();
  });

  it("names the files by the local day, has the host write the CSV in the page's words, and says nothing when the user cancels", async () => {
    inZone("America/Los_Angeles");
    const { exporter, options } = setUp(null);
    await exporter.exportCsv();
    expect(options.files.saveRunsCsvAs).toHaveBeenCalledWith("nubo-履歴-2026-05-31.csv", {
      header: ["日付", "開始", "終了", "結果", "経過（秒）", "目標（秒）", "タスク", "階層"],
      statusLabels: { done: "完了", not_done: "未完了", pomodoro_work: "ポモドーロ 作業", pomodoro_break: "休憩" },
    });
    expect(options.records.readAll).not.toHaveBeenCalled();
    expect(exporter.getState().outcome).toBeNull();
    vi.mocked(options.files.saveTextAs).mockResolvedValueOnce("/home/u/nubo.json");
    await exporter.exportJson();
    expect(vi.mocked(options.files.saveTextAs).mock.calls[0]?.[0]).toBe("nubo-2026-05-31.json");
    expect(exporter.getState().outcome).toBe("exported");
  });
});
