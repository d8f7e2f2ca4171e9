import { ChevronGlyph } from "../../foundation/glyphs";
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
      <ChevronGlyph size={14} weight={3} className={`transition-transform ${collapsed ? "" : "rotate-90"}`} />
    </PanelButton>
  );
}
