// A person typing into the task list, played from the page through the task store the views
// use: rows are added below the current one and typed into a key at a time, and now and then
// a row is indented or outdented. Every change is logged with the time it was made and
// whether its write to the database was acknowledged.
import type { RunningApp } from "./app";
import { inPage } from "./page";

export interface TypedChange {
  id: string;
  title: string;
  at: number;
}

export interface TypingRecord {
  changes: TypedChange[];
  // How many of the changes, from the first, the store reported written to the database.
  acknowledged: number;
}

interface TypingInPage extends TypingRecord {
  stop: boolean;
}

declare global {
  interface Window {
    typing?: TypingInPage;
  }
}

export async function startTyping(app: RunningApp, options: { keyIntervalMs: number; restructure: boolean }): Promise<void> {
  await inPage(
    app.driver,
    async ({ stores: { taskStore } }, { keyIntervalMs, restructure }: { keyIntervalMs: number; restructure: boolean }) => {
      const record: TypingInPage = { changes: [], acknowledged: 0, stop: false };
      window.typing = record;
      await new Promise<void>((resolve) => {
        const poll = () => {
          if (taskStore.getState().taskList.length > 0) resolve();
          else setTimeout(poll, 20);
        };
        poll();
      });
      const list = () => taskStore.getState().taskList;
      const at = (id: string) => list().findIndex((task) => task.id === id);
      let current = list().at(-1)?.id ?? "";
      let title = "";
      const changed = (id: string, text: string) => {
        record.changes.push({ id, title: text, at: Date.now() });
        const count = record.changes.length;
        void taskStore.synced().then(() => {
          record.acknowledged = Math.max(record.acknowledged, count);
        });
      };
      void (async () => {
        for (let key = 0; !record.stop; key++) {
          if (key % 12 === 0) {
            // Enter at the end of a title: a new row straight below.
            taskStore.dispatch({ type: "addRow", payload: { targetId: current, title: "", direction: "after" } });
            current = list()[at(current) + 1]?.id ?? "";
            title = "row " + String(key / 12) + " ";
            changed(current, "");
          } else if (restructure && key % 12 === 6) {
            taskStore.dispatch({ type: key % 24 === 6 ? "indent" : "outdent", payload: { taskId: current } });
          } else {
            title += "abcdefghij"[key % 10] ?? "";
            taskStore.dispatch({ type: "updateTitle", payload: { taskId: current, newTitle: title } });
            changed(current, title);
          }
          await new Promise((resolve) => setTimeout(resolve, keyIntervalMs));
        }
      })();
    },
    options,
  );
}

export async function typingRecord(app: RunningApp): Promise<TypingRecord> {
  return inPage(app.driver, () => {
    const { changes, acknowledged } = window.typing as TypingInPage;
    return { changes, acknowledged };
  });
}

export async function stopTyping(app: RunningApp): Promise<TypingRecord> {
  await inPage(app.driver, async ({ stores }) => {
    (window.typing as TypingInPage).stop = true;
    await stores.taskStore.synced();
  });
  return typingRecord(app);
}

/** The changes that must be in a table of titles by id: typing only appends, so a later title starts with an earlier one. */
export function missingChanges(changes: readonly TypedChange[], titles: ReadonlyMap<string, string>): TypedChange[] {
  return changes.filter((change) => !titles.get(change.id)?.startsWith(change.title));
}
