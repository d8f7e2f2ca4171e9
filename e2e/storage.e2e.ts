import { existsSync } from "node:fs";

import { afterEach, expect, it } from "vitest";

import { launchApp, quitLaunchedApps } from "./harness/app";
import { databaseFile } from "./harness/folders";
import { invokeInPage } from "./harness/hostCalls";
import { waitFor } from "./harness/processes";

afterEach(quitLaunchedApps);

it("creates the database when the start-up reads the tasks and answers the sample tasks through the bridge", async () => {
  const app = await launchApp();
  const database = databaseFile(app.folders);
  await waitFor("the database file", () => existsSync(database) || undefined);
  expect(await invokeInPage(app.driver, "storage", "load", { db: "sqlite:nubo.db" })).toEqual({ ok: true, value: "sqlite:nubo.db" });
  const selected = await invokeInPage(app.driver, "storage", "select", {
    db: "sqlite:nubo.db",
    query: "SELECT id, parent_id, position, title, today, done_at FROM tasks ORDER BY title",
    values: [],
  });
  expect(selected).toEqual({
    ok: true,
    value: [
      { id: "249727cd-d71e-4c69-8359-a9d0226f6a76", parent_id: null, position: "a0", title: "サンプルタスク1", today: 0, done_at: null },
      { id: "3677d385-c25c-4dc3-bdc3-f2e6523dd57d", parent_id: null, position: "a1", title: "サンプルタスク2", today: 0, done_at: null },
      {
        id: "cb15e08c-2133-43e9-98cd-d21c80a65f5c",
        parent_id: "3677d385-c25c-4dc3-bdc3-f2e6523dd57d",
        position: "a0",
        title: "サンプル子タスク",
        today: 0,
        done_at: null,
      },
    ],
  });
});
