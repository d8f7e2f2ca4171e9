// Working inside one branch and rearranging with the pointer, in the real window through real X
// input: zooming in two levels, editing, indenting and moving there, zooming out by key and by
// breadcrumb across a restart of the page; dragging a branch to a new parent and depth by its
// bullet, with the drop indicator on screen, Escape, a refused drop and undo; a long list
// scrolling under a drag held at its edges; nubo.db checked against the screen throughout.
import { afterEach, describe, expect, it } from "vitest";

import { launchApp, quitLaunchedApps, type RunningApp } from "./harness/app";
import { xKeys } from "./harness/keys";
import { databaseOf, putCaret, readScreen, seedOutline, settledDatabase } from "./harness/outline";
import { inPage, reload, setLook, waitForFrame } from "./harness/page";
import { waitFor } from "./harness/processes";
import { bulletOf, clickAt, dropPoint, startDrag } from "./harness/rowPointer";
import { saveScreenshot } from "./harness/screenshot";
import { waitForListOnScreen } from "./harness/taskList";

afterEach(quitLaunchedApps);

async function started(): Promise<RunningApp> {
  const app = await launchApp();
  await waitForListOnScreen(app);
  return app;
}

// The screen once it shows the expected rows, or as it is after two seconds; without the caret
// when the expected rows show none.
async function settledScreen(app: RunningApp, expected: string): Promise<string> {
  const read = async () => {
    const screen = await readScreen(app.driver);
    return expected.includes("|") ? screen : screen.replace("|", "");
  };
  try {
    return await waitFor("the screen", async () => ((await read()) === expected ? expected : undefined), 2000);
  } catch {
    return read();
  }
}

const breadcrumb = (app: RunningApp) =>
  inPage(app.driver, () => [...document.querySelectorAll("nav button")].map((crumb) => crumb.textContent));

async function caretAt(app: RunningApp, title: string, offset: number): Promise<void> {
  const id = await inPage(app.driver, ({ stores }, title: string) => stores.taskStore.getState().taskList.find((task) => task.title === title)?.id ?? "", title);
  await putCaret(app.driver, id, offset);
  await waitForFrame(app.driver);
}

const indicator = (app: RunningApp) =>
  inPage(app.driver, () => document.querySelector("[data-drop-indicator]")?.getAttribute("data-drop-depth") ?? null);

describe("zooming into a branch", () => {
  it("zooms in two levels, edits, indents and moves inside, and zooms out by key and by breadcrumb", async () => {
    const app = await started();
    await seedOutline(app, "Home\n  Project|\n    Phase\n      Step1\n      Step2\n  Other\nLater");
    const keys = xKeys(app.driver);

    await keys(["Alt+ArrowRight"]);
    expect(await settledScreen(app, "Project|\n  Phase\n    Step1\n    Step2")).toBe("Project|\n  Phase\n    Step1\n    Step2");
    expect(await breadcrumb(app)).toEqual(["ホーム", "Home"]);

    await caretAt(app, "Phase", 5);
    await keys(["Alt+ArrowRight"]);
    expect(await settledScreen(app, "Phase|\n  Step1\n  Step2")).toBe("Phase|\n  Step1\n  Step2");
    expect(await breadcrumb(app)).toEqual(["ホーム", "Home", "Project"]);

    // Enter on the top adds its first child; the keys of the list work as usual below it.
    await keys(["Enter", "Step0"]);
    await caretAt(app, "Step2", 5);
    await keys(["Enter", "Step3", "Tab"]);
    await caretAt(app, "Step2", 0);
    await keys(["Alt+ArrowUp"]);
    // Nothing leaves the branch: a child of the top is not outdented, the first child does not
    // move up past the top, the last row does not move down out of it.
    await caretAt(app, "Step0", 0);
    await keys(["Shift+Tab", "Alt+ArrowUp"]);
    await caretAt(app, "Step1", 0);
    await keys(["Alt+ArrowDown"]);
    const zoomed = "Phase\n  Step0\n  Step2\n    Step3\n  |Step1";
    expect(await settledScreen(app, zoomed)).toBe(zoomed);
    await saveScreenshot(app, "zoom-branch-light");
    await setLook(app.driver, "dark");
    await saveScreenshot(app, "zoom-branch-dark");
    await setLook(app.driver, "light");

    const whole = "Home\n  Project\n    Phase\n      Step0\n      Step2\n        Step3\n      Step1\n  Other\nLater";
    expect(await settledDatabase(app, whole)).toBe(databaseOf(whole));

    // Out one level, and still there after the page starts again.
    await keys(["Alt+ArrowLeft"]);
    const project = "Project\n  Phase\n    Step0\n    Step2\n      Step3\n    |Step1";
    expect(await settledScreen(app, project)).toBe(project);
    await reload(app.driver);
    await waitFor("the zoomed list again", async () => ((await breadcrumb(app)).length === 2 ? true : undefined));
    expect(await readScreen(app.driver)).toBe(project.replace("|", ""));

    // The breadcrumb's first crumb shows the whole list.
    const home = await inPage(app.driver, () => {
      const rect = (document.querySelector("nav button") as Element).getBoundingClientRect();
      return { x: Math.round(rect.x + rect.width / 2), y: Math.round(rect.y + rect.height / 2) };
    });
    await clickAt(app.driver, home);
    expect(await settledScreen(app, whole)).toBe(whole);
    expect(await breadcrumb(app)).toEqual([]);
  });

  it("zooms into a row by a click on its bullet, opening it when it is collapsed", async () => {
    const app = await started();
    await seedOutline(app, "A\nB collapsed\n  B1\n  B2\nC");
    await clickAt(app.driver, await bulletOf(app.driver, "B"));
    expect(await settledScreen(app, "|B\n  B1\n  B2")).toBe("|B\n  B1\n  B2");
  });
});

describe("dragging rows by their bullets", () => {
  it("moves a branch to a new parent and depth, shows where it lands, cancels on Escape, refuses its own block, and undoes", async () => {
    const app = await started();
    const start = "A\n  A1\n    A1a\n  A2\nB collapsed\n  B1\nC";
    await seedOutline(app, start);
    const shown = await readScreen(app.driver);

    // Over the lower half of C, one level in: A1 would become C's child.
    for (const look of ["light", "dark"] as const) {
      await setLook(app.driver, look);
      const drag = await startDrag(app.driver, await bulletOf(app.driver, "A1"));
      await drag.moveTo(await dropPoint(app.driver, "C", "lower", 1));
      expect(await indicator(app)).toBe("1");
      await saveScreenshot(app, `drag-indicator-${look}`);
      if (look === "light") {
        await drag.cancel();
        expect(await indicator(app)).toBeNull();
        expect(await readScreen(app.driver)).toBe(shown);
      } else {
        await drag.release();
      }
    }
    await setLook(app.driver, "light");
    const moved = "A\n  A2\nB collapsed\n  B1\nC\n  A1\n    A1a";
    expect(await settledScreen(app, "A\n  A2\nB collapsed\nC\n  A1\n    A1a")).toBe("A\n  A2\nB collapsed\nC\n  A1\n    A1a");
    expect(await settledDatabase(app, moved)).toBe(databaseOf(moved));

    // Onto its own descendant: no indicator, and the drop changes nothing.
    const own = await startDrag(app.driver, await bulletOf(app.driver, "C"));
    await own.moveTo(await dropPoint(app.driver, "A1a", "lower", 3));
    expect(await indicator(app)).toBeNull();
    await own.release();
    expect(await settledDatabase(app, moved)).toBe(databaseOf(moved));

    // A collapsed parent takes its whole branch along, to the top of the list.
    const collapsed = await startDrag(app.driver, await bulletOf(app.driver, "B"));
    await collapsed.moveTo(await dropPoint(app.driver, "A", "upper", 0));
    await collapsed.release();
    const top = "B collapsed\n  B1\nA\n  A2\nC\n  A1\n    A1a";
    expect(await settledDatabase(app, top)).toBe(databaseOf(top));

    // Each drop is one step back.
    const keys = xKeys(app.driver);
    await putCaret(app.driver, (await inPage(app.driver, ({ stores }) => stores.taskStore.getState().taskList[0]?.id)) ?? "", 0);
    await keys(["Ctrl+Z"]);
    expect(await settledDatabase(app, moved)).toBe(databaseOf(moved));
    await keys(["Ctrl+Z"]);
    expect(await settledDatabase(app, start)).toBe(databaseOf(start));
    expect(await settledScreen(app, shown)).toBe(shown);
  });

  it("scrolls the list while the pointer is near its bottom or top edge, so a row lands off screen", async () => {
    const app = await started();
    const titles = Array.from({ length: 120 }, (_, k) => `T${k}`);
    await seedOutline(app, titles.join("\n"));
    const scroller = () =>
      inPage(app.driver, () => {
        const tree = document.querySelector('[role="tree"]') as HTMLElement;
        const rect = tree.getBoundingClientRect();
        const line = document.querySelector<HTMLElement>("[data-drop-indicator]");
        return {
          top: Math.round(rect.top),
          bottom: Math.round(rect.bottom),
          x: Math.round(rect.left + rect.width / 2),
          scrollTop: tree.scrollTop,
          end: tree.scrollHeight - tree.clientHeight,
          // The indicator's place in the scroller's content, and on screen.
          indicator: line === null ? null : { content: line.offsetTop, screen: line.getBoundingClientRect().top },
        };
      });
    const scrolledTo = (edge: "end" | "start") =>
      waitFor(`the list to scroll to its ${edge}`, async () => {
        const now = await scroller();
        return (edge === "end" ? now.scrollTop >= now.end - 1 : now.scrollTop === 0) ? now : undefined;
      }, 20_000);

    // Held just inside the bottom edge, the list scrolls to its end, the indicator following.
    const down = await startDrag(app.driver, await bulletOf(app.driver, "T2"));
    const before = await scroller();
    expect(before.scrollTop).toBe(0);
    await down.moveTo({ x: before.x, y: before.bottom - 3 });
    const atEnd = await scrolledTo("end");
    expect(atEnd.end).toBeGreaterThan(2000);
    expect(atEnd.indicator?.content).toBeGreaterThan(atEnd.scrollTop);
    expect(atEnd.indicator?.screen).toBeGreaterThan(atEnd.bottom - 60);
    await saveScreenshot(app, "drag-edge-scroll");
    await down.moveTo(await dropPoint(app.driver, "T119", "lower", 0));
    await down.release();
    const last = [...titles.filter((title) => title !== "T2"), "T2"];
    expect(await settledDatabase(app, last.join("\n"))).toBe(databaseOf(last.join("\n")));

    // Above the top edge (over the bar above the list), it scrolls back to the start.
    const up = await startDrag(app.driver, await bulletOf(app.driver, "T117"));
    const bottom = await scroller();
    await up.moveTo({ x: bottom.x, y: bottom.top - 10 });
    const atStart = await scrolledTo("start");
    expect(atStart.indicator?.screen).toBeLessThan(atStart.top + 40);
    await up.moveTo(await dropPoint(app.driver, "T0", "upper", 0));
    await up.release();
    const first = ["T117", ...last.filter((title) => title !== "T117")];
    expect(await settledDatabase(app, first.join("\n"))).toBe(databaseOf(first.join("\n")));
  });
});
