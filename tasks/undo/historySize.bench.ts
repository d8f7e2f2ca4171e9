// How much room the undo history takes in nubo.db once it holds 1,000 steps of everyday
// editing on a list of 1,000 tasks, over real SQLite: the stored text of the steps and the
// pages the table and its bookkeeping add to the file. Printed, not timed.
import { bench, describe } from "vitest";
import type { TaskAction } from "../actions/applyAction";
import { keyBetween } from "../orderKey";
import type { TaskList } from "../task";
import { seed, storeOverSqlite } from "../testing/sqliteTaskStore";
import { outline } from "../testing/outline";

const TASKS = 1_000;
const STEPS = 1_000;

// A hundred top-level tasks with nine children each.
function list(size: number): TaskList {
  const keys = [keyBetween(null, null)];
  while (keys.length < size) keys.push(keyBetween(keys.at(-1), null));
  const lines: string[] = [];
  for (let k = 0; k < size; k++) {
    const top = k % 10 === 0;
    lines.push(`${top ? "" : "  "}"タスク ${k} の作業メモ" ${keys[top ? k / 10 : (k % 10) - 1] ?? ""}`);
  }
  return outline(lines.join("\n"));
}

// A fixed round of everyday changes: typing in a title, a split, an indent and an outdent, a move,
// today and done marks, a join of two rows.
function change(k: number, tasks: TaskList): TaskAction {
  const task = tasks[(k * 37) % tasks.length] as TaskList[number];
  const taskId = task.id;
  switch (k % 8) {
    case 0:
      return { type: "updateTitle", payload: { taskId, newTitle: `${task.title}、追記 ${k}` } };
    case 1:
      return { type: "splitRow", payload: { targetId: taskId, updatedTitle: task.title.slice(0, 4), addedTitle: task.title.slice(4), direction: "after" } };
    case 2:
      return { type: "indent", payload: { taskId } };
    case 3:
      return { type: "outdent", payload: { taskId } };
    case 4:
      return { type: "move", payload: { taskId, direction: k % 16 === 4 ? "up" : "down" } };
    case 5:
      return { type: "toggleToday", payload: { taskId } };
    case 6:
      return { type: "setDone", payload: { taskId, done: true } };
    default:
      return { type: "deleteRow", payload: { taskId, direction: "before" } };
  }
}

describe("the stored undo history", () => {
  bench(
    `${STEPS} steps on ${TASKS} tasks`,
    async () => {
      const { service, store } = storeOverSqlite();
      seed(service, list(TASKS));
      await store.fetchAll();
      const bytes = () => {
        service.connection.exec("VACUUM");
        return (service.connection.pragma("page_count", { simple: true }) as number) * (service.connection.pragma("page_size", { simple: true }) as number);
      };
      let k = 0;
      for (let steps = 0; steps < STEPS; k++) if (store.dispatch(change(k, store.getState().taskList)).updated) steps++;
      await store.synced();
      const { count, text } = service.connection
        .prepare("SELECT count(*) AS count, sum(length(changes) + length(caret_before) + length(caret_after)) AS text FROM undo_steps")
        .get() as { count: number; text: number };
      // The table's share of the file: the file compacted with the steps and without them.
      const withSteps = bytes();
      service.connection.exec("DELETE FROM undo_steps");
      const tableBytes = withSteps - bytes();
      console.log(
        `undo history: ${count} steps stored (of ${k} changes tried): ${(text / 1024).toFixed(0)} KiB of step text, ` +
          `${(text / count).toFixed(0)} bytes a step; the table takes ${(tableBytes / 1024).toFixed(0)} KiB of the file`,
      );
    },
    { iterations: 1, time: 0, warmupIterations: 0, warmupTime: 0 },
  );
});
