// The look the sync section's fields and buttons share with the rest of the dialog, with a
// visible keyboard focus.
export const focusRing = "focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-task-timer";
export const field = `w-full rounded-lg bg-gray-100 px-2 py-1 text-sm transition-colors dark:bg-gray-900 ${focusRing}`;
export const button = `cursor-pointer rounded-lg bg-gray-300 px-3 py-1 text-sm transition-colors select-none hover:bg-gray-400 disabled:cursor-default disabled:opacity-50 dark:bg-gray-700 dark:hover:bg-gray-600 ${focusRing}`;
export const quiet = "text-gray-500 dark:text-gray-400";
export const alertText = "text-red-700 dark:text-red-400";
