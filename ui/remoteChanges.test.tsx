// @vitest-environment jsdom
import { act, fireEvent } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { caretOffset, placeCaret } from "../tasks/view/caret";
import { titleElementId } from "../tasks/view/focusTask";
import { startUi } from "./startUi";
import { fakeHost } from "./testing/fakeHost";

// jsdom lays nothing out, so nothing ever resizes; the task list only needs to be able to listen.
globalThis.ResizeObserver = class {
  observe() {}
  unobserve() {}
  disconnect() {}
};

beforeEach(() => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
  vi.useFakeTimers({ toFake: ["setTimeout", "requestAnimationFrame"] });
  document.body.innerHTML = '<div id="root"></div>';
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const title = (id: string) => document.getElementById(titleElementId(id)) as HTMLElement;

async function started() {
  const host = fakeHost();
  const stores = await act(async () => {
    const made = startUi(document.getElementById("root") as HTMLElement, host.dependencies);
    await Promise.resolve();
    return made;
  });
  await act(async () => {
    vi.advanceTimersToNextFrame();
    vi.runAllTimers();
    await vi.waitFor(() => {
      expect(stores.taskStore.getState().taskList).toHaveLength(3);
    });
  });
  return { host, stores };
}

describe("other devices' changes in the window", () => {
  it("reach the list while a title is being typed, leaving its text, its caret and its undo alone", async () => {
    const { host, stores } = await started();
    const typing = title("single");
    typing.focus();
    typing.textContent = "単語帳";
    await act(async () => {
      fireEvent.input(typing);
      await stores.taskStore.synced();
    });
    placeCaret(typing, 1);

    // The other device renamed the child and deleted its parent; the merge kept the child at the top level.
    const child = host.tasks.get("child");
    if (child === undefined) throw new Error("the sample child is missing");
    host.tasks.set("child", { ...child, title: "子（別の端末）", parent_id: null, position: "a0" });
    host.tasks.delete("parent");
    await act(async () => {
      host.sync.changed({ taskIds: ["child", "parent"], runIds: [] });
      await vi.waitFor(() => {
        expect(stores.taskStore.getState().taskList.map((task) => task.title)).toEqual(["子（別の端末）", "単語帳"]);
      });
    });

    expect(document.activeElement).toBe(typing);
    expect(typing.textContent).toBe("単語帳");
    expect(caretOffset(typing)).toBe(1);
    expect(title("child").textContent).toBe("子（別の端末）");
    // The one step is the typing: undoing it leaves the other device's rows as they came.
    await act(async () => {
      stores.taskStore.undo();
      await stores.taskStore.synced();
    });
    expect(stores.taskStore.getState().taskList.map((task) => task.title)).toEqual(["子（別の端末）", "単"]);
    expect(stores.taskStore.undo()).toBeUndefined();
  });

  it("has today's history read again when runs changed", async () => {
    const { host, stores } = await started();
    const read = vi.spyOn(stores.historyStore, "fetchToday");
    await act(async () => {
      host.sync.changed({ taskIds: [], runIds: ["run-1"] });
      await Promise.resolve();
    });
    expect(read).toHaveBeenCalledTimes(1);
  });
});
