import type { WebDriver } from "selenium-webdriver";

import { inPage } from "./page";

/**
 * Scrolls the task list until the row of a task is drawn (a long list draws only the rows near
 * its viewport), centres it, and returns the task's id. The task is found by its title in the
 * task store, since its row may not be in the page yet.
 */
export async function scrollToTask(driver: WebDriver, title: string): Promise<string> {
  const id = await inPage(
    driver,
    ({ stores }, title: string) =>
      new Promise<string | null>((resolve) => {
        const tasks = stores.taskStore.getState().visibleTaskList;
        const index = tasks.findIndex((task) => task.title === title);
        const id = tasks[index]?.id;
        const list = document.querySelector('[role="tree"]');
        if (id === undefined || list === null) {
          resolve(null);
          return;
        }
        list.scrollTop = (list.scrollHeight * index) / tasks.length - list.clientHeight / 2;
        const look = (framesLeft: number) => {
          const element = document.getElementById("task-" + id);
          if (element !== null) {
            element.closest("[data-task-row]")?.scrollIntoView({ block: "center" });
            requestAnimationFrame(() => { resolve(id); });
          } else if (framesLeft > 0) requestAnimationFrame(() => { look(framesLeft - 1); });
          else resolve(null);
        };
        requestAnimationFrame(() => { look(10); });
      }),
    title,
  );
  if (id === null) throw new Error(`no row "${title}" in the list`);
  return id;
}
