import { type ReactNode, useRef } from "react";

import { CheckGlyph, CrossGlyph, PauseGlyph, PlayGlyph } from "../foundation/glyphs";
import { useStoreFields, useStoreValue } from "../foundation/useStoreFields";
import { formatDuration } from "./formatDuration";
import { pixelStep } from "./pixelStep";
import { type TaskTimerStore, taskTimerProgress } from "./taskTimerStore";
import { useContentWidth, useDevicePixelRatio } from "./useDevicePixels";
import { useGlideTiming } from "./useGlideTiming";

function RoundButton(props: {
  colours: string;
  shadow: string;
  label: string;
  title?: string;
  disabled: boolean;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      aria-label={props.label}
      title={props.title}
      disabled={props.disabled}
      onClick={props.onClick}
      className={`flex size-12 items-center justify-center rounded-full text-white transition-colors focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-task-timer disabled:cursor-default ${props.shadow} ${props.colours}`}
    >
      {props.children}
    </button>
  );
}

// The bar and the time of the run: the one part of the panel that changes while it counts, drawn
// anew only when the time text gains a second or the fill's edge reaches another device pixel.
function ProgressLine({ timer, onClick }: { timer: TaskTimerStore; onClick: () => void }) {
  const track = useRef<HTMLDivElement>(null);
  const trackWidth = useContentWidth(track);
  const ratio = useDevicePixelRatio();
  // Until the track is laid out its width is unknown, and the share is drawn as it stands.
  const fill = useStoreValue(timer, (state) =>
    trackWidth === undefined ? taskTimerProgress(state) : pixelStep(taskTimerProgress(state), trackWidth, ratio),
  );
  const fillPixels = trackWidth === undefined ? undefined : fill;
  const fillWidth = fillPixels === undefined ? `${String(fill * 100)}%` : `${String(fillPixels)}px`;
  const fillTiming = useGlideTiming(fillPixels, ratio);
  const elapsed = useStoreValue(timer, (state) => formatDuration(state.elapsedTime));
  const target = useStoreValue(timer, (state) => formatDuration(state.targetTime));
  const counting = useStoreValue(timer, (state) => state.isTimerRunning);

  // The time changes every second and the bar's edge every few: contained at the line's own
  // height (that of its large time text), a change lays out and paints the line alone, not the
  // whole window around it.
  return (
    <div className="flex h-8 cursor-pointer items-center select-none [contain:strict]" data-testid="task-progress" onClick={onClick}>
      <div ref={track} className="h-2 flex-1 rounded-full bg-gray-300 transition-colors dark:bg-gray-700">
        <div
          className="h-full rounded-full bg-task-timer"
          style={{ width: fillWidth, transition: `width 500ms ${fillTiming}` }}
          data-testid="task-progress-fill"
        />
      </div>
      <div className="ml-3 flex items-baseline gap-1 font-mono font-bold">
        <span className={`text-2xl ${counting ? "text-gray-800 dark:text-gray-100" : "text-gray-400"}`} data-testid="task-elapsed">
          {elapsed}
        </span>
        <span className="text-sm text-gray-400">/</span>
        <span className="text-sm text-gray-400" data-testid="task-target">
          {target}
        </span>
      </div>
    </div>
  );
}

// Everything in the panel but the counting time: the elapsed time changes twice a second, and
// these parts are drawn again only when what they show changes.
const PANEL_FIELDS = ["taskName", "doingTask", "isTaskStarted", "isTimerRunning"] as const;

// What the user is doing now: a title to type, or the title of the run, its bar and time, and
// the buttons that start, pause, and end it. Everything shown comes from the task timer.
export function CurrentTaskPanel({ timer }: { timer: TaskTimerStore }) {
  const { taskName, doingTask, isTaskStarted, isTimerRunning } = useStoreFields(timer, PANEL_FIELDS);
  const canStart = doingTask !== null || taskName.trim() !== "";

  // The typed title starts as typed, spaces and all; a run that exists is resumed.
  const startAction = () => {
    if (!canStart) return;
    timer.start(doingTask ?? { title: taskName });
  };
  const toggle = () => {
    if (isTimerRunning) timer.pause();
    else startAction();
  };

  return (
    <div className="flex items-center gap-6">
      <div className="flex min-w-0 flex-1 flex-col gap-1">
        {isTaskStarted && doingTask ? (
          <h1 className="truncate text-2xl font-bold">{doingTask.title}</h1>
        ) : (
          <input
            className="w-full bg-transparent text-2xl font-bold outline-none placeholder:text-gray-400 dark:placeholder:text-gray-500"
            placeholder="何をする？"
            value={taskName}
            onChange={(event) => {
              timer.setTaskName(event.target.value);
            }}
            onKeyDown={(event) => {
              // The Enter that confirms an input method's composition is not ours. WebKit reports it
              // with isComposing false, so only its key code 229 tells it apart.
              // eslint-disable-next-line @typescript-eslint/no-deprecated
              if (event.key === "Enter" && !event.nativeEvent.isComposing && event.keyCode !== 229) startAction();
            }}
          />
        )}
        <ProgressLine
          timer={timer}
          onClick={() => {
            if (isTaskStarted) toggle();
          }}
        />
      </div>
      {/* The buttons' shadows are blurred, and the time text beside them changes every second:
          on a layer of their own they are drawn once, not blurred anew around every new time. */}
      <div className="flex shrink-0 gap-2 will-change-transform">
        <RoundButton
          colours="bg-task-timer hover:bg-task-timer-lighten disabled:bg-task-timer-lighten"
          shadow="shadow-lg"
          label={isTimerRunning ? "一時停止" : "開始"}
          disabled={!canStart}
          onClick={toggle}
        >
          {isTimerRunning ? <PauseGlyph size={20} /> : <PlayGlyph size={20} />}
        </RoundButton>
        <RoundButton
          colours="bg-done hover:bg-done-lighten disabled:bg-done-lighten"
          shadow="shadow-md"
          label="完了"
          title="完了"
          disabled={!isTaskStarted}
          onClick={() => {
            timer.reset("done");
          }}
        >
          <CheckGlyph size={22} weight={3} />
        </RoundButton>
        <RoundButton
          colours="bg-not-done hover:bg-not-done-lighten disabled:bg-not-done-lighten"
          shadow="shadow-md"
          label="失敗"
          title="失敗"
          disabled={!isTaskStarted}
          onClick={() => {
            timer.reset("not_done");
          }}
        >
          <CrossGlyph size={22} weight={3} />
        </RoundButton>
      </div>
    </div>
  );
}
