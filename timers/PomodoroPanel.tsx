import type { ReactNode } from "react";

import { BoltGlyph, CupGlyph } from "../foundation/glyphs";
import { useStoreFields, useStoreValue } from "../foundation/useStoreFields";
import { formatDuration } from "./formatDuration";
import { pixelStep } from "./pixelStep";
import { dialLevel, type PomodoroStore, remainingTime } from "./pomodoroStore";
import { useDevicePixelRatio } from "./useDevicePixels";
import { useGlideTiming } from "./useGlideTiming";
import "./dial.css";

const DIAL_SIZE = 150;
const GREY_BUTTON =
  "bg-gray-300 text-gray-600 hover:bg-gray-400 dark:bg-gray-700 dark:text-gray-300 dark:hover:bg-gray-600";

function PillButton({ className, onClick, children }: { className: string; onClick: () => void; children: string }) {
  return (
    <button
      type="button"
      className={`rounded-full px-3 py-1.5 text-xs font-medium transition-colors focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-task-timer ${className}`}
      onClick={onClick}
    >
      {children}
    </button>
  );
}

// The dial's level and time: the part of the panel that changes while a period counts, drawn
// anew only when the time gains a second or the level's edge reaches another device pixel.
// The heading above the time comes drawn from the panel, so a new second leaves it alone.
function DialFace({ pomodoro, colour, children }: { pomodoro: PomodoroStore; colour: string; children: ReactNode }) {
  const ratio = useDevicePixelRatio();
  const levelHeight = useStoreValue(pomodoro, (state) => pixelStep(dialLevel(state), DIAL_SIZE, ratio));
  const levelTiming = useGlideTiming(levelHeight, ratio);
  const remaining = useStoreValue(pomodoro, (state) => formatDuration(remainingTime(state)));
  return (
    <>
      <div
        className="absolute inset-x-0 bottom-0"
        style={{
          height: levelHeight,
          backgroundColor: colour,
          transition: `height 500ms ${levelTiming}, background-color 500ms linear`,
        }}
        data-testid="pomodoro-level"
      />
      <div className="absolute inset-0 flex flex-col items-center justify-center text-gray-800 dark:text-gray-200">
        {children}
        <div className="font-mono text-xl font-bold">{remaining}</div>
      </div>
    </>
  );
}

// Everything in the panel but the counting time, which changes twice a second.
const PANEL_FIELDS = ["mode", "cycleCount", "isTimerRunning"] as const;

// The dial shows the period as a level of its colour, draining during work and rising during a
// break; a click on its face pauses or starts it. The panel's own start and pause leave the task
// timer alone.
export function PomodoroPanel({ pomodoro }: { pomodoro: PomodoroStore }) {
  const { mode, cycleCount, isTimerRunning } = useStoreFields(pomodoro, PANEL_FIELDS);
  const work = mode === "work";
  const colour = work ? "var(--color-pomodoro-work)" : "var(--color-pomodoro-break)";
  const toggle = () => {
    if (isTimerRunning) pomodoro.pause();
    else pomodoro.start();
  };

  return (
    <div className="flex flex-col items-center">
      {/* The dial's face is clipped round, half see-through and shadowed, and its time changes
          every second: on a layer of its own, a new time redraws the face alone, and contained at
          its fixed size, lays out nothing outside it. */}
      <div
        className="pomodoro-dial relative cursor-pointer will-change-transform overflow-hidden rounded-full select-none [contain:strict] [--dial-shadow:var(--color-gray-400)] dark:[--dial-shadow:var(--color-gray-800)]"
        style={{ width: DIAL_SIZE, height: DIAL_SIZE }}
        onClick={toggle}
        data-testid="pomodoro-dial"
        data-mode={mode}
      >
        <div
          className="absolute inset-0 opacity-50"
          style={{ backgroundColor: colour, transition: "background-color 500ms linear" }}
        />
        <DialFace pomodoro={pomodoro} colour={colour}>
          <div className="flex items-center gap-1 text-[10px] font-bold tracking-[0.05em] uppercase">
            {work ? <BoltGlyph size={12} /> : <CupGlyph size={12} />}
            <span>{`${work ? "POMO" : "BREAK"} #${cycleCount}`}</span>
          </div>
        </DialFace>
      </div>
      <div className="mt-7 flex gap-2">
        <PillButton className={isTimerRunning ? GREY_BUTTON : "bg-pomodoro-work text-white"} onClick={toggle}>
          {isTimerRunning ? "停止" : "開始"}
        </PillButton>
        <PillButton
          className={GREY_BUTTON}
          onClick={() => {
            pomodoro.switchMode(work ? "break" : "work");
          }}
        >
          切替
        </PillButton>
        <PillButton
          className={GREY_BUTTON}
          onClick={() => {
            pomodoro.switchMode("longBreak");
            pomodoro.start();
          }}
        >
          長休憩
        </PillButton>
      </div>
    </div>
  );
}
