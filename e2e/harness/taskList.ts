// Waits on the task list of a started program, in its store or on its screen.
import type { RunningApp } from "./app";
import { readScreen } from "./outline";
import { inPage } from "./page";
import { waitFor } from "./processes";

/** Waits until the page's task store has read the list from the database. */
export async function waitForTaskList(app: RunningApp): Promise<void> {
  await waitFor("the task list", async () =>
    (await inPage(app.driver, ({ stores }) => stores.taskStore.getState().taskList.length)) > 0 || undefined,
  );
}

/** Waits until the window draws rows of the list (on a first start, the sample tasks). */
export async function waitForListOnScreen(app: RunningApp): Promise<void> {
  await waitFor("the sample tasks", async () => ((await readScreen(app.driver)) !== "" ? true : undefined));
}
