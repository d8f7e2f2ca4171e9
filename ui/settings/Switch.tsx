// An on/off setting: its label on the left, the switch on the right; the whole row is one
// button, so Space and Enter turn it over as a click does.
export function Switch({
  label,
  on,
  disabled = false,
  onChange,
}: {
  label: string;
  on: boolean;
  disabled?: boolean;
  onChange: (on: boolean) => void;
}) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      disabled={disabled}
      className="flex w-full cursor-pointer items-center justify-between gap-3 rounded-lg py-1 text-left text-sm select-none focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-task-timer disabled:cursor-default disabled:opacity-60"
      onClick={() => {
        onChange(!on);
      }}
    >
      <span>{label}</span>
      <span
        aria-hidden="true"
        className={`relative h-6 w-11 shrink-0 rounded-full transition-colors ${on ? "bg-gray-500" : "bg-gray-300 dark:bg-gray-700"}`}
      >
        <span
          className={`absolute top-1 left-1 size-4 rounded-full bg-white shadow transition-transform dark:bg-gray-200 ${on ? "translate-x-5" : ""}`}
        />
      </span>
    </button>
  );
}
