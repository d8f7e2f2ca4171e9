// Opens the history view of every recorded day, from beside today's history.
export function OpenHistoryButton({ onOpen }: { onOpen: () => void }) {
  return (
    <button
      type="button"
      data-testid="open-history-view"
      className="cursor-pointer rounded-full bg-gray-300 px-2.5 py-0.5 text-xs font-medium transition-colors select-none hover:bg-gray-400 focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-task-timer dark:bg-gray-700 dark:hover:bg-gray-600"
      onClick={onOpen}
    >
      すべての履歴
    </button>
  );
}
