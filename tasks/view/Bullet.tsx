/** A check mark for a done task, else a dot; a grey disc behind it stands for collapsed children. */
export function Bullet({ done, collapsedWithChildren }: { done: boolean; collapsedWithChildren: boolean }) {
  return (
    <span
      data-bullet={done ? "done" : "open"}
      data-collapsed-disc={collapsedWithChildren ? "" : undefined}
      className={`mt-0.5 flex size-5 shrink-0 items-center justify-center rounded-full transition-colors ${
        collapsedWithChildren ? "bg-gray-300 dark:bg-gray-600" : ""
      }`}
    >
      {done ? (
        <svg viewBox="0 0 16 16" aria-hidden="true" className="size-3.5 text-gray-500 dark:text-gray-400">
          <path
            d="M3 8.5l3 3 7-7"
            fill="none"
            stroke="currentColor"
            strokeWidth="2"
            strokeLinecap="round"
            strokeLinejoin="round"
          />
        </svg>
      ) : (
        <span className="size-1.5 rounded-full bg-gray-600 dark:bg-gray-300" />
      )}
    </span>
  );
}
