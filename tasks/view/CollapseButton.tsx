import { PanelButton } from "./PanelButton";
import { indentRem } from "./rowIndent";

/** The chevron left of a row with children: right when collapsed, down when expanded. */
export function CollapseButton({
  collapsed,
  depth,
  onClick,
}: {
  collapsed: boolean;
  depth: number;
  onClick: () => void;
}) {
  const label = collapsed ? "展開" : "折り畳み";
  return (
    <PanelButton
      aria-label={label}
      title={label}
      aria-expanded={!collapsed}
      className="invisible absolute top-0.5 flex size-5 items-center justify-center rounded text-gray-500 group-hover:visible hover:bg-gray-300 dark:text-gray-400 dark:hover:bg-gray-700"
      style={{ left: `${indentRem(depth) + 0.125}rem` }}
      onClick={onClick}
    >
      <svg
        viewBox="0 0 16 16"
        aria-hidden="true"
        className={`size-3.5 transition-transform ${collapsed ? "" : "rotate-90"}`}
      >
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
