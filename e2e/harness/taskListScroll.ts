import type { WebDriver } from "selenium-webdriver";

/**
 * Scrolls the task list until the row of a task is drawn (a long list draws only the rows near
 * its viewport), centres it, and returns the task's id. The task is found by its title in the
 * task store, since its row may not be in the page yet.
 */
export async function scrollToTask(driver: WebDriver, title: string): Promise<string> {
  const id = await driver.executeAsyncScript<string | null>(
    `const [title, done] = arguments;
     const tasks = window.__nuboStores.taskStore.getState().visibleTaskList;
     const index = tasks.findIndex((task) => task.title === title);
     if (index < 0) return done(null);
     const id = tasks[index].id;
     const list = document.querySelector('[role="list"]');
     list.scrollTop = (list.scrollHeight * index) / tasks.length - list.clientHeight / 2;
     const look = (framesLeft) => {
       const element = document.getElementById("task-" + id);
       if (element !== null) {
         element.closest("[data-task-row]").scrollIntoView({ block: "center" });
         requestAnimationFrame(() => done(id));
       } else if (framesLeft > 0) requestAnimationFrame(() => look(framesLeft - 1));
       else done(null);
     };
     requestAnimationFrame(() => look(10));`,
    title,
  );
  if (id === null) throw new Error(`no row "${title}" in the list`);
  return id;
}
