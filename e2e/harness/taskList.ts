import type { RunningApp } from "./app";
import { inPage } from "./page";
import { waitFor } from "./processes";

/** Waits until the page's task store has read the list from the database. */
export async function waitForTaskList(app: RunningApp): Promise<void> {
  await waitFor("the task list", async () =>
    (await inPage(app.driver, ({ stores }) => stores.taskStore.getState().taskList.length)) > 0 || undefined,
  );
}
