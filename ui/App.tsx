import { TaskListPanel } from "../tasks/view/TaskListPanel";
import { Panel } from "./Panel";
import { taskStore } from "./stores";

// The main view: a left column (current task, rule, task list) beside a right column 256 px
// wide (pomodoro, today's history, settings). Panels of each feature take their places here.
export function App() {
  return (
    <main className="flex h-screen overflow-hidden bg-gray-200 transition-colors dark:bg-surface-dark">
      <div className="flex min-w-0 flex-1 flex-col">
        <Panel>{/* current task panel */}</Panel>
        <hr className="mx-4 h-0.5 border-0 bg-gray-300 transition-colors dark:bg-gray-700" />
        <Panel className="flex min-h-0 flex-1 flex-col">
          <TaskListPanel store={taskStore} />
        </Panel>
      </div>
      <div className="flex w-64 shrink-0 flex-col items-center border-l-4 border-gray-50 transition-colors dark:border-gray-900">
        <Panel>{/* pomodoro */}</Panel>
        <Panel className="border-t-4 border-gray-50 dark:border-gray-900">{/* today's history */}</Panel>
        <Panel className="border-t-4 border-gray-50 dark:border-gray-900">{/* settings button */}</Panel>
      </div>
    </main>
  );
}
