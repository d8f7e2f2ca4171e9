import { describe, expect, it } from "vitest";

import { updateTitle } from "../actions/updateTitle";
import { outline } from "../testing/outline";
import { createTaskSearch } from "./searchTasks";

// Matches everywhere: a done task in a hidden branch under a collapsed one, a hidden top-level task.
const LIST = outline(`
  Work collapsed
    Reports hidden
      "Monthly レポート" done
    "Weekly れぽーと"
  "Old ﾚﾎﾟｰﾄ" hidden done
  Home
`);

const found = (query: string, limit = 10) => {
  const { results, total } = createTaskSearch().search(LIST, query, limit);
  return { total, results: results.map(({ task, path }) => [task.title, ...path].join(" < ")) };
};

describe("createTaskSearch", () => {
  it("finds done, hidden and collapsed tasks in list order, each with its ancestors", () => {
    expect(found("レポート")).toEqual({
      total: 3,
      results: ["Monthly レポート < Work < Reports", "Weekly れぽーと < Work", "Old ﾚﾎﾟｰﾄ"],
    });
  });

  it("lists at most the limit and still counts every match", () => {
    expect(found("れぽーと", 1)).toEqual({ total: 3, results: ["Monthly レポート < Work < Reports"] });
  });

  it("finds nothing for a blank query or an absent text", () => {
    expect(found(" ")).toEqual({ total: 0, results: [] });
    expect(found("会議")).toEqual({ total: 0, results: [] });
  });

  it("sees a title edited since the last search", () => {
    const { search } = createTaskSearch();
    expect(search(LIST, "home", 10).total).toBe(1);
    const edited = updateTitle(LIST, { taskId: "Home", newTitle: "家の用事" });
    expect(search(edited, "home", 10).total).toBe(0);
    expect(search(edited, "用事", 10).results.map((r) => r.task.id)).toEqual(["Home"]);
  });

  // Each query runs on the same search, so each one after the first may start from the matches
  // of the one before: extending, shortening, replacing, and a list edited in between.
  it("keeps every answer right while the query grows, shrinks and changes", () => {
    const { search } = createTaskSearch();
    const titles = (list: typeof LIST, query: string) => search(list, query, 10).results.map((r) => r.task.title);
    expect(titles(LIST, "o")).toEqual(["Work", "Reports", "Monthly レポート", "Old ﾚﾎﾟｰﾄ", "Home"]);
    expect(titles(LIST, "or")).toEqual(["Work", "Reports"]);
    expect(titles(LIST, "ork")).toEqual(["Work"]);
    expect(titles(LIST, "o")).toHaveLength(5);
    expect(titles(LIST, "ep")).toEqual(["Reports"]);
    const edited = updateTitle(LIST, { taskId: "Home", newTitle: "Repair" });
    expect(titles(edited, "e")).toContain("Repair");
    expect(titles(edited, "ep")).toEqual(["Reports", "Repair"]);
  });
});

