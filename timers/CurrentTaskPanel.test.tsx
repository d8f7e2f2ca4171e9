// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { Profiler } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { memoryPreferences } from "../foundation/testing/memoryPreferences";
import { openTimers, seconds } from "./testing/timerRig";
import { CurrentTaskPanel } from "./CurrentTaskPanel";

beforeEach(() => {
  vi.useFakeTimers({ now: new Date("2026-12-16T09:00:00Z") });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function panel() {
  const timers = openTimers(memoryPreferences(), { taskTargetTime: 1800 });
  render(<CurrentTaskPanel timer={timers.taskTimer} />);
  return timers;
}

const mainButton = () => screen.getAllByRole("button")[0] as HTMLButtonElement;
const endButtons = () =>
  [screen.getByRole("button", { name: "完了" }), screen.getByRole("button", { name: "失敗" })] as HTMLButtonElement[];
const input = () => screen.queryByPlaceholderText("何をする？");
const elapsed = () => screen.getByTestId("task-elapsed");
const type = (text: string) => fireEvent.change(input() as HTMLElement, { target: { value: text } });
const wait = (value: number) => {
  act(() => {
    seconds(value);
  });
};

describe("the current task panel", () => {
  it.each<
    [
      string,
      (timers: ReturnType<typeof openTimers>) => void,
      {
        heading: string | null;
        main: "開始" | "一時停止";
        mainEnabled: boolean;
        endsEnabled: boolean;
        time: string;
        dark: boolean;
      },
    ]
  >([
    [
      "idle, input blank",
      () => undefined,
      { heading: null, main: "開始", mainEnabled: false, endsEnabled: false, time: "00:00", dark: false },
    ],
    [
      "idle, only spaces typed",
      () => type("   "),
      { heading: null, main: "開始", mainEnabled: false, endsEnabled: false, time: "00:00", dark: false },
    ],
    [
      "idle, text typed",
      () => type("資料"),
      { heading: null, main: "開始", mainEnabled: true, endsEnabled: false, time: "00:00", dark: false },
    ],
    [
      "counting",
      () => {
        type("資料");
        fireEvent.click(mainButton());
        wait(65);
      },
      { heading: "資料", main: "一時停止", mainEnabled: true, endsEnabled: true, time: "01:05", dark: true },
    ],
    [
      "paused",
      () => {
        type("資料");
        fireEvent.click(mainButton());
        wait(65);
        fireEvent.click(mainButton());
        wait(30);
      },
      { heading: "資料", main: "開始", mainEnabled: true, endsEnabled: true, time: "01:05", dark: false },
    ],
  ])("%s", (_, arrange, expected) => {
    const timers = panel();
    arrange(timers);
    expect(screen.queryByRole("heading")?.textContent ?? null).toBe(expected.heading);
    expect(input() === null).toBe(expected.heading !== null);
    expect(mainButton().getAttribute("aria-label")).toBe(expected.main);
    expect(mainButton().disabled).toBe(!expected.mainEnabled);
    expect(endButtons().map((button) => button.disabled)).toEqual([!expected.endsEnabled, !expected.endsEnabled]);
    expect(elapsed().textContent).toBe(expected.time);
    expect(elapsed().className.includes("text-gray-400")).toBe(!expected.dark);
    expect(screen.getByTestId("task-target").textContent).toBe("30:00");
  });

  it("starts a run on Enter with the title as typed, spaces kept, and does nothing on a blank one", () => {
    const timers = panel();
    fireEvent.keyDown(input() as HTMLElement, { key: "Enter" });
    type("   ");
    fireEvent.keyDown(input() as HTMLElement, { key: "Enter" });
    expect(timers.taskTimer.getState().isTaskStarted).toBe(false);
    type(" 資料 ");
    fireEvent.keyDown(input() as HTMLElement, { key: "Enter" });
    expect(timers.taskTimer.getState().doingTask).toEqual({ title: " 資料 " });
    expect(screen.getByRole("heading").textContent).toBe(" 資料 ");
  });

  it("ignores the Enter that confirms an input method's composition", () => {
    const timers = panel();
    type("しりょう");
    fireEvent.keyDown(input() as HTMLElement, { key: "Enter", keyCode: 229 });
    expect(timers.taskTimer.getState().isTaskStarted).toBe(false);
  });

  it("pauses and resumes by a click on the progress line, which does nothing while idle", () => {
    const timers = panel();
    fireEvent.click(screen.getByTestId("task-progress"));
    type("資料");
    fireEvent.click(screen.getByTestId("task-progress"));
    expect(timers.taskTimer.getState().isTaskStarted).toBe(false);
    fireEvent.click(mainButton());
    wait(10);
    fireEvent.click(screen.getByTestId("task-progress"));
    expect(timers.taskTimer.getState()).toMatchObject({ isTimerRunning: false, elapsedTime: 10 });
    fireEvent.click(screen.getByTestId("task-progress"));
    expect(timers.taskTimer.getState().isTimerRunning).toBe(true);
  });

  it("ends a paused run as done with its paused time and shows the empty input again", () => {
    const timers = panel();
    type("資料");
    fireEvent.click(mainButton());
    wait(42);
    fireEvent.click(mainButton());
    fireEvent.click(endButtons()[0] as HTMLElement);
    expect(timers.records).toEqual([{ status: "done", titleSnapshot: "資料", targetTime: 1800, elapsedTime: 42 }]);
    expect((input() as HTMLInputElement).value).toBe("");
  });

  it("fills the bar half a tick ahead while counting", () => {
    panel();
    type("資料");
    fireEvent.click(mainButton());
    wait(180);
    expect(screen.getByTestId("task-progress-fill").style.width).toBe(`${String((180.5 / 1800) * 100)}%`);
  });

  it("draws again only when its time or the fill's edge shows something new", () => {
    // A track 300 px wide: an 1800 s run moves the fill's edge one pixel every six seconds.
    vi.stubGlobal(
      "ResizeObserver",
      class {
        constructor(private readonly report: (entries: { contentRect: { width: number } }[]) => void) {}
        observe() {
          this.report([{ contentRect: { width: 300 } }]);
        }
        disconnect() {}
      },
    );
    const drawn: string[] = [];
    const timers = openTimers(memoryPreferences(), { taskTargetTime: 1800 });
    const fill = () => screen.getByTestId("task-progress-fill").style.width;
    render(
      <Profiler id="panel" onRender={() => drawn.push(`${elapsed().textContent} ${fill()}`)}>
        <CurrentTaskPanel timer={timers.taskTimer} />
      </Profiler>,
    );
    type("書く");
    fireEvent.click(mainButton());
    drawn.length = 0;
    // Tick by tick, as the page meets them: one act would fold the sixty into one redraw.
    for (let tick = 0; tick < 60; tick++) wait(0.5);
    vi.unstubAllGlobals();
    // Sixty ticks, thirty new seconds and five one-pixel steps of the fill.
    expect(drawn).toHaveLength(new Set(drawn).size);
    expect(drawn.length).toBeGreaterThanOrEqual(30);
    expect(drawn.length).toBeLessThanOrEqual(35);
    expect(fill()).toBe("5px");
  });
});
