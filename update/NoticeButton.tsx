import type { ReactNode } from "react";

const looks = {
  primary:
    "bg-gray-700 text-white enabled:hover:bg-gray-800 dark:bg-gray-200 dark:text-gray-900 dark:enabled:hover:bg-white",
  secondary: "bg-gray-200 enabled:hover:bg-gray-300 dark:bg-gray-700 dark:enabled:hover:bg-gray-600",
};

// The pill buttons of the update notice.
export function NoticeButton({
  look,
  disabled = false,
  onClick,
  children,
}: {
  look: keyof typeof looks;
  disabled?: boolean;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      disabled={disabled}
      onClick={onClick}
      className={`cursor-pointer rounded-full px-4 py-1.5 text-sm font-medium transition-colors select-none disabled:cursor-default disabled:opacity-60 ${looks[look]}`}
    >
      {children}
    </button>
  );
}
