// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";

import { onceAfterPaint, runStartupActions } from "./startup";

afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe("start-up actions", () => {
  it("start in order without waiting for each other, and a failing one stops none", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const started: string[] = [];
    let finishFirst: () => void = () => undefined;
    const done = runStartupActions([
      [
        "first",
        () => {
          started.push("first");
          return new Promise<void>((resolve) => {
            finishFirst = resolve;
          });
        },
      ],
      [
        "failing",
        () => {
          started.push("failing");
          return Promise.reject(new Error("database is locked"));
        },
      ],
      [
        "throwing",
        () => {
          started.push("throwing");
          throw new Error("no host");
        },
      ],
      [
        "last",
        () => {
          started.push("last");
          return Promise.resolve();
        },
      ],
    ]);
    await Promise.all(done.slice(1));
    // Everything has started while the first is still waiting for its answer.
    expect(started).toEqual(["first", "failing", "throwing", "last"]);
    expect(error.mock.calls.map((call) => String(call[0])).sort()).toEqual([
      'Start-up action "failing" failed:',
      'Start-up action "throwing" failed:',
    ]);
    finishFirst();
    await done[0];
  });

  it("begin after the next paint, once however often they are asked for", () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "requestAnimationFrame"] });
    const start = vi.fn();
    const startWhenShown = onceAfterPaint(start);
    startWhenShown();
    startWhenShown();
    expect(start).not.toHaveBeenCalled();
    vi.advanceTimersToNextFrame();
    vi.runAllTimers();
    startWhenShown();
    vi.advanceTimersToNextFrame();
    vi.runAllTimers();
    expect(start).toHaveBeenCalledOnce();
  });
});
