import type { ButtonHTMLAttributes, MouseEvent } from "react";

// The press itself would take the focus from the title being edited and lose its caret; the
// button acts on the click that follows.
const keepFocus = (event: MouseEvent) => {
  event.preventDefault();
};

/** A button of the task list: acts on click and leaves the caret where it was. */
export function PanelButton({ className = "", ...props }: ButtonHTMLAttributes<HTMLButtonElement>) {
  return (
    <button
      type="button"
      onMouseDown={keepFocus}
      className={`cursor-pointer transition-colors focus-visible:outline-2 focus-visible:outline-task-timer ${className}`}
      {...props}
    />
  );
}

/** The small grey button style shared by the filter bar and the row buttons. */
export const smallButton =
  "rounded bg-gray-300 px-2 text-xs leading-5 text-gray-700 hover:bg-gray-400 dark:bg-gray-700 dark:text-gray-200 dark:hover:bg-gray-600";
