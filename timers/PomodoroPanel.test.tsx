// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { Profiler } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { memoryPreferences } from "../foundation/testing/memoryPreferences";
import { PomodoroPanel } from "./PomodoroPanel";
import { openTimers, seconds } from "./testing/timerRig";

beforeEach(() => {
  vi.useFakeTimers({ now: new Date("2026-12-16T09:00:00Z") });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function panel() {
  const timers = openTimers(memoryPreferences(), {
    pomodoroWorkTime: 1500,
    pomodoroBreakTime: 300,
    pomodoroLongBreakTime: 3600,
  });
  render(<PomodoroPanel pomodoro={timers.pomodoro} />);
  return timers;
}

const dial = () => screen.getByTestId("pomodoro-dial");
const level = () => screen.getByTestId("pomodoro-level").style.height;
const click = (name: string) => fireEvent.click(screen.getByRole("button", { name }));
const wait = (value: number) => {
  act(() => {
    seconds(value);
  });
};

describe("the pomodoro panel", () => {
  it("reads POMO #0 at full level in the day's first work period and BREAK #1 in the break after it", () => {
    panel();
    expect(dial().textContent).toBe("POMO #025:00");
    expect(level()).toBe("150px");
    click("開始");
    wait(1500);
    expect(dial().textContent).toBe("BREAK #105:00");
    expect(dial().dataset.mode).toBe("break");
    wait(150);
    expect(dial().textContent).toBe("BREAK #102:30");
    // Rising during a break, drawn half a tick ahead: (150 + 0.5) / 300 of 150 px, in whole pixels.
    expect(level()).toBe("75px");
  });

  it("starts and stops from the toggle button and from the dial's face", () => {
    const timers = panel();
    click("開始");
    expect(screen.getByRole("button", { name: "停止" })).toBeTruthy();
    wait(10);
    fireEvent.click(dial());
    expect(timers.pomodoro.getState()).toMatchObject({ isTimerRunning: false, elapsedTime: 10 });
    fireEvent.click(dial());
    expect(timers.pomodoro.getState().isTimerRunning).toBe(true);
  });

  it("switches between work and break, and starts a long break, leaving no record", () => {
    const timers = panel();
    click("開始");
    wait(100);
    click("切替");
    expect(timers.pomodoro.getState()).toMatchObject({ mode: "break", isTimerRunning: false, targetTime: 300 });
    click("切替");
    expect(timers.pomodoro.getState().mode).toBe("work");
    click("長休憩");
    expect(timers.pomodoro.getState()).toMatchObject({ mode: "longBreak", isTimerRunning: true, targetTime: 3600 });
    expect(dial().textContent).toBe("BREAK #060:00");
    expect(timers.records).toEqual([]);
  });

  it("draws again only when its time or its level shows something new", () => {
    const drawn: string[] = [];
    const timers = openTimers(memoryPreferences(), { pomodoroWorkTime: 1500, pomodoroBreakTime: 300, pomodoroLongBreakTime: 3600 });
    render(
      <Profiler id="dial" onRender={() => drawn.push(`${dial().textContent} ${level()}`)}>
        <PomodoroPanel pomodoro={timers.pomodoro} />
      </Profiler>,
    );
    click("開始");
    drawn.length = 0;
    // Tick by tick, as the page meets them: one act would fold the sixty into one redraw.
    for (let tick = 0; tick < 60; tick++) wait(0.5);
    // Sixty ticks, thirty new seconds and three one-pixel steps of the level.
    expect(drawn).toHaveLength(new Set(drawn).size);
    expect(drawn.length).toBeGreaterThanOrEqual(30);
    expect(drawn.length).toBeLessThanOrEqual(33);
  });
});
