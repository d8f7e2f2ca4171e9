import { describe, expect, it } from "vitest";
import { createTask, type TaskList } from "../tasks/task";
import { reportTasks } from "./reportTasks";

describe("the task list as the reports see it", () => {
  it("names each task by its titles from the top, and follows a changed list", () => {
    const work = createTask({ title: "仕事" });
    const draft = createTask({ title: "原稿", parent_id: work.id, depth: 1 });
    const chapter = createTask({ title: "第一章", parent_id: draft.id, depth: 2 });
    let list: TaskList = [work, draft, chapter];
    const tasks = reportTasks(() => list);
    expect(tasks.pathOf(chapter.id)).toEqual(["仕事", "原稿", "第一章"]);
    expect(tasks.pathOf("gone")).toBeUndefined();
    expect(tasks.list().map((choice) => choice.path.join("/"))).toEqual(["仕事", "仕事/原稿", "仕事/原稿/第一章"]);
    list = [{ ...work, title: "本業" }, draft];
    expect(tasks.pathOf(draft.id)).toEqual(["本業", "原稿"]);
    expect(tasks.pathOf(chapter.id)).toBeUndefined();
  });
});
