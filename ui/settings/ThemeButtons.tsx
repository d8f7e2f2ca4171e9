import type { Theme } from "../settingsStore";

const choices: readonly (readonly [Theme, string])[] = [
  ["light", "ライト"],
  ["dark", "ダーク"],
  ["system", "システム"],
];

const current = "bg-gray-500 text-white dark:text-gray-200";
const other = "bg-gray-300 hover:bg-gray-400 dark:bg-gray-700 dark:hover:bg-gray-600";

export function ThemeButtons({ theme, onChoose }: { theme: Theme; onChoose: (theme: Theme) => void }) {
  return (
    <div className="flex gap-2">
      {choices.map(([value, text]) => (
        <button
          key={value}
          type="button"
          aria-pressed={value === theme}
          className={`flex-1 cursor-pointer rounded-lg px-3 py-2 text-sm font-medium transition-colors select-none ${value === theme ? current : other}`}
          onClick={() => {
            onChoose(value);
          }}
        >
          {text}
        </button>
      ))}
    </div>
  );
}
