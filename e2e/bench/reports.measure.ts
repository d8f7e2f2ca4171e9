import { execFile } from "node:child_process";
import { existsSync, readdirSync, statSync } from "node:fs";
import { promisify } from "node:util";
import path from "node:path";

import { afterEach, it } from "vitest";

import { By } from "selenium-webdriver";

import { localDateKey } from "../../foundation/clock";
import { addDays, localDayStart, type PeriodKind, periodContaining, periodDays, storedBounds } from "../../reports/periods";
import { DAY_TOTALS_SQL, RUNS_BETWEEN_SQL } from "../../storage/taskHistoryRepository";
import { launchApp, quitLaunchedApps, type RunningApp } from "../harness/app";
import { focusWindow, xdotool } from "../harness/display";
import { displayEnvironment } from "../harness/environment";
import { shiftableClock } from "../harness/fakeClock";
import { newUserFolders } from "../harness/folders";
import { invokeInPage } from "../harness/hostCalls";
import { inPage } from "../harness/page";
import { waitFor } from "../harness/processes";
import { waitForTaskList } from "../harness/taskList";

afterEach(quitLaunchedApps);

declare global {
  interface Window {
    keyLatencies?: { at: number; ms: number }[];
  }
}

const RUNS = 50_000;
const SPAN_SECONDS = 3 * 365 * 86_400;
const REPEATS = 15;

const quantile = (values: number[], q: number) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? NaN;
};
const ms = (value: number) => Number(value.toFixed(1));

async function execute(app: RunningApp, query: string) {
  const answer = await invokeInPage(app.driver, "storage", "execute", { db: "sqlite:nubo.db", query, values: [] });
  if (!answer.ok) throw new Error(answer.error);
}

// Three years of runs ending now, evenly spread, of every kind, a fifth of them under a task's
// stored ancestors.
async function seedThreeYears(app: RunningApp) {
  await execute(
    app,
    `WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ${String(RUNS - 1)}) ` +
      "INSERT INTO task_histories (id, task_id, status, target_time, elapsed_time, title_snapshot, ancestor_titles_snapshot, created_at, updated_at) " +
      "SELECT 'run-' || i, NULL, CASE i % 4 WHEN 0 THEN 'done' WHEN 1 THEN 'not_done' WHEN 2 THEN 'pomodoro_work' ELSE 'pomodoro_break' END, " +
      "1500, 300 + (i % 1500), 'タスク ' || (i % 40), CASE WHEN i % 5 = 0 THEN '[\"仕事\",\"案件 ' || (i % 7) || '\"]' ELSE '[]' END, " +
      `strftime('%Y-%m-%dT%H:%M:%fZ', 'now', '-' || (i * ${String(SPAN_SECONDS / RUNS)}) || ' seconds'), ` +
      "strftime('%Y-%m-%dT%H:%M:%fZ', 'now') FROM n",
  );
}

// From asking for a span to the frame after the view has drawn it, in the page's own clock.
async function openingTimes(app: RunningApp, kind: PeriodKind, days: string[]): Promise<number[]> {
  return inPage(
    app.driver,
    async ({ stores }, chosen: PeriodKind, anchors: string[]) => {
      const times: number[] = [];
      for (const day of anchors) {
        const before = stores.reportStore.getState().shown;
        const start = performance.now();
        stores.reportStore.show(chosen, day);
        // Until this request's rows are in the store and the frame drawn with them is painted.
        await new Promise<void>((resolve) => {
          const check = () => {
            if (stores.reportStore.getState().shown !== before) requestAnimationFrame(() => setTimeout(resolve, 0));
            else requestAnimationFrame(check);
          };
          check();
        });
        times.push(performance.now() - start);
      }
      return times;
    },
    kind,
    days,
  );
}

// The query each view sends, alone: the statement, its rows crossing the bridge and read into
// objects. A week or a month reads its runs; a year, the totals of its days.
function viewQuery(kind: PeriodKind, day: string): { query: string; values: string[] } {
  const period = periodContaining(kind, day);
  if (kind !== "year") {
    const { from, to } = storedBounds(period);
    return { query: RUNS_BETWEEN_SQL, values: [from, to] };
  }
  const days = periodDays(period).map((first, index, all) => ({
    day: first,
    from: new Date(localDayStart(first)).toISOString(),
    to: new Date(localDayStart(all[index + 1] ?? period.end)).toISOString(),
  }));
  return { query: DAY_TOTALS_SQL, values: [JSON.stringify(days)] };
}

async function queryTimes(app: RunningApp, queries: { query: string; values: string[] }[]): Promise<number[]> {
  return inPage(
    app.driver,
    async ({ host }, statements: { query: string; values: string[] }[]) => {
      const times: number[] = [];
      for (const { query, values } of statements) {
        const start = performance.now();
        await host.invoke("storage", "select", { db: "sqlite:nubo.db", query, values });
        times.push(performance.now() - start);
      }
      return times;
    },
    queries,
  );
}

it("prints the history view's opening times, the export's and a backup's with 50,000 runs over three years", async () => {
  const folders = newUserFolders();
  const clock = shiftableClock(folders);
  const app = await launchApp({ folders, env: clock.env });
  await waitForTaskList(app);
  await seedThreeYears(app);
  await inPage(app.driver, ({ stores }) => {
    stores.reportStore.open();
  });

  const today = localDateKey(Date.now());
  const figures: Record<string, Record<string, number>> = {};
  for (const [kind, step] of [["week", 7], ["month", 30], ["year", 365]] as const) {
    const days = Array.from({ length: REPEATS }, (_, i) => addDays(today, -((i * step) % (3 * 365))));
    await openingTimes(app, kind, days.slice(0, 2)); // warm-up
    const opened = await openingTimes(app, kind, days);
    const queried = await queryTimes(app, days.map((day) => viewQuery(kind, day)));
    figures[kind] = {
      "median (ms)": ms(quantile(opened, 0.5)),
      "p95 (ms)": ms(quantile(opened, 0.95)),
      "query and rows, median (ms)": ms(quantile(queried, 0.5)),
      "their share of the median (%)": Math.round((quantile(queried, 0.5) / quantile(opened, 0.5)) * 100),
    };
  }
  console.table(figures);

  // The export of every run: from the click to the chooser on screen (reading, writing the CSV),
  // then from Enter to the file in place (writing it).
  const csvFile = path.join(folders.root, "all.csv");
  await inPage(app.driver, ({ stores }) => {
    stores.reportStore.show("week");
  });
  const clicked = performance.now();
  await (await app.driver.findElement(By.xpath("//button[normalize-space()='CSVで書き出す']"))).click();
  const dialog = await waitFor("the chooser", () => {
    try {
      return xdotool(["search", "--onlyvisible", "--name", "^書き出し$"]).trim().split("\n")[0] || undefined;
    } catch {
      return undefined;
    }
  }, 60_000);
  const shown = performance.now();
  xdotool(["windowfocus", "--sync", dialog]);
  xdotool(["key", "--window", dialog, "ctrl+a"]);
  xdotool(["type", "--window", dialog, csvFile]);
  const entered = performance.now();
  xdotool(["key", "--window", dialog, "Return"]);
  await waitFor("the CSV", () => (existsSync(csvFile) ? true : undefined), 60_000);
  const written = performance.now();
  console.table({
    "export of all runs as CSV": {
      "click to chooser (ms)": ms(shown - clicked),
      "Enter to file (ms)": ms(written - entered),
      "file size (MB)": Number((statSync(csvFile).size / 1e6).toFixed(2)),
    },
  });

  // A backup on a new day while keys are typed into the title field: how long the copy takes,
  // seen from outside, and the time from each key to the frame after it, before and during.
  const backups = path.join(folders.data, "Nubo", "backups");
  await waitFor("the first backup", () => (existsSync(backups) && readdirSync(backups).some((name) => name.endsWith(".db")) ? true : undefined), 60_000);
  await inPage(app.driver, ({ stores }) => {
    stores.reportStore.close();
    const latencies: { at: number; ms: number }[] = (window.keyLatencies = []);
    document.addEventListener("keydown", () => {
      const start = performance.now();
      requestAnimationFrame(() =>
        setTimeout(() => {
          latencies.push({ at: start, ms: performance.now() - start });
        }, 0),
      );
    });
  });
  const input = await app.driver.findElement(By.css('input[placeholder="何をする？"]'));
  await input.click();
  focusWindow(app.pid);
  // Typed by a process of its own, so that the test watches the backup folder meanwhile.
  const typeFor = (count: number) =>
    promisify(execFile)("xdotool", ["type", "--delay", "40", "k".repeat(count)], { env: displayEnvironment() });
  await typeFor(40);
  const idle = (await inPage(app.driver, () => window.keyLatencies?.splice(0) ?? [])).map((key) => key.ms);
  clock.shift(86_400);
  let copyStarted = 0;
  let copyEnded = 0;
  const tomorrow = `nubo-${addDays(today, 1)}.db`;
  const typing = typeFor(1000);
  while (copyEnded === 0) {
    const names = readdirSync(backups);
    if (copyStarted === 0 && names.some((name) => name.endsWith(".partial"))) copyStarted = performance.now();
    if (names.includes(tomorrow)) copyEnded = performance.now();
    await new Promise((resolve) => setTimeout(resolve, 2));
  }
  await typing;
  const during = (await inPage(app.driver, () => window.keyLatencies?.splice(0) ?? [])).map((key) => key.ms);
  console.table({
    "backup of 50,000 runs": {
      "copy seen from partial to final name (ms)": copyStarted === 0 ? NaN : ms(copyEnded - copyStarted),
      "database size (MB)": Number((statSync(path.join(folders.config, "Nubo", "nubo.db")).size / 1e6).toFixed(2)),
    },
    "key to frame, idle": { "median (ms)": ms(quantile(idle, 0.5)), "max (ms)": ms(Math.max(...idle)) },
    "key to frame, while the day's backup is checked and made": {
      "median (ms)": ms(quantile(during, 0.5)),
      "max (ms)": ms(Math.max(...during)),
    },
  });
});
