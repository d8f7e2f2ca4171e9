import type { StatusIconView } from "../../host/desktop/statusIcon";
import { formatDuration } from "../../timers/formatDuration";
import { type PomodoroState, remainingTime } from "../../timers/pomodoroStore";
import type { TaskTimerState } from "../../timers/taskTimerStore";

type TaskRun = Pick<TaskTimerState, "isTaskStarted" | "isTimerRunning" | "elapsedTime" | "targetTime">;
type Period = Pick<PomodoroState, "isTimerRunning" | "elapsedTime" | "targetTime">;

function taskRunText(task: TaskRun): string {
  if (task.isTimerRunning) return "タスクを一時停止";
  return task.isTaskStarted ? "タスクを再開" : "タスクを開始";
}

// What the status icon shows for the timers: the time left of the task run while it counts,
// else of the pomodoro while it counts, else nothing. The label changes once a second at most,
// since it is written in whole seconds, and not at all while nothing counts.
export function statusIconView(task: TaskRun, pomodoro: Period): StatusIconView {
  let label = "";
  if (task.isTimerRunning) label = formatDuration(Math.max(0, task.targetTime - task.elapsedTime));
  else if (pomodoro.isTimerRunning) label = formatDuration(remainingTime(pomodoro));
  return {
    label,
    items: [
      { id: "showWindow", text: "ウィンドウを表示", enabled: true },
      // Without a run there is no task to start: that takes a title, typed in the window.
      { id: "taskRun", text: taskRunText(task), enabled: task.isTaskStarted },
      { id: "pomodoro", text: pomodoro.isTimerRunning ? "ポモドーロを停止" : "ポモドーロを開始", enabled: true },
      { id: "quit", text: "終了", enabled: true },
    ],
  };
}
