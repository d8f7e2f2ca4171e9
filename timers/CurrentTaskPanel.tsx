import { type ReactNode, useRef, useSyncExternalStore } from "react";

import { CheckGlyph, CrossGlyph, PauseGlyph, PlayGlyph } from "../foundation/glyphs";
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

// What the user is doing now: a title to type, or the title of the run, its bar and time, and
// the buttons that start, pause, and end it. Everything shown comes from the task timer.
export function CurrentTaskPanel({ timer }: { timer: TaskTimerStore }) {
  const state = useSyncExternalStore(timer.subscribe, timer.getState);
  const { taskName, doingTask, isTaskStarted, isTimerRunning, elapsedTime, targetTime } = state;
  const canStart = doingTask !== null || taskName.trim() !== "";
  const track = useRef<HTMLDivElement>(null);
  const trackWidth = useContentWidth(track);
  const ratio = useDevicePixelRatio();
  // Until the track is laid out its width is unknown, and the share is drawn as it stands.
  const fillPixels = trackWidth === undefined ? undefined : pixelStep(taskTimerProgress(state), trackWidth, ratio);
  const fillWidth = fillPixels === undefined ? `${String(taskTimerProgress(state) * 100)}%` : `${String(fillPixels)}px`;
  const fillTiming = useGlideTiming(fillPixels, ratio);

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
        <div
          className="flex cursor-pointer items-center select-none"
          data-testid="task-progress"
          onClick={() => {
            if (isTaskStarted) toggle();
          }}
        >
          <div ref={track} className="h-2 flex-1 rounded-full bg-gray-300 transition-colors dark:bg-gray-700">
            <div
              className="h-full rounded-full bg-task-timer"
              style={{ width: fillWidth, transition: `width 500ms ${fillTiming}` }}
              data-testid="task-progress-fill"
            />
          </div>
          <div className="ml-3 flex items-baseline gap-1 font-mono font-bold">
            <span
              className={`text-2xl ${isTimerRunning ? "text-gray-800 dark:text-gray-100" : "text-gray-400"}`}
              data-testid="task-elapsed"
            >
              {formatDuration(elapsedTime)}
            </span>
            <span className="text-sm text-gray-400">/</span>
            <span className="text-sm text-gray-400" data-testid="task-target">
              {formatDuration(targetTime)}
            </span>
          </div>
        </div>
      </div>
      <div className="flex shrink-0 gap-2">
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
