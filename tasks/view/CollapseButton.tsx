import { PanelButton } from "./PanelButton";

/**
 * The chevron left of a row with children: right when collapsed, down when expanded. It sits
 * in the row's left margin, in the flow of the row (its negative margin gives the width back).
 */
export function CollapseButton({ collapsed, onClick }: { collapsed: boolean; onClick: () => void }) {
  const label = collapsed ? "展開" : "折り畳み";
  return (
    <PanelButton
      aria-label={label}
      title={label}
      aria-expanded={!collapsed}
      className="invisible mt-0.5 mr-1 -ml-6 flex size-5 shrink-0 items-center justify-center rounded text-gray-500 group-hover:visible hover:bg-gray-300 dark:text-gray-400 dark:hover:bg-gray-700"
      onClick={onClick}
    >
      <svg viewBox="0 0 16 16" aria-hidden="true" className={`size-3.5 transition-transform ${collapsed ? "" : "rotate-90"}`}>
        <path
          d="M6 3.5l4.5 4.5L6 12.5"
          fill="none"
          stroke="currentColor"
          strokeWidth="2"
          strokeLinecap="round"
          strokeLinejoin="round"
        />
      </svg>
    </PanelButton>
  );
}
