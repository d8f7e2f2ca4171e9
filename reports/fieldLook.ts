// The look the history view's inputs and buttons share, with a visible keyboard focus.
export const focusRing = "focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-task-timer";
export const field = `rounded-lg bg-gray-100 px-2 py-1 text-sm transition-colors dark:bg-gray-900 ${focusRing}`;
export const plainButton = `cursor-pointer rounded-lg bg-gray-300 px-3 py-1 text-sm font-medium transition-colors select-none hover:bg-gray-400 disabled:cursor-default disabled:opacity-50 dark:bg-gray-700 dark:hover:bg-gray-600 ${focusRing}`;
