import { useEffect, useRef, useState } from "react";

import { PanelButton } from "./PanelButton";
import { rowPadding } from "./rowIndent";

const TOOLTIP_DELAY_MS = 500;

/** Stands for hidden tasks at a level of the outline; a click shows some of them. */
export function HiddenTasksMarker({ count, depth, onClick }: { count: number; depth: number; onClick: () => void }) {
  const [tooltip, setTooltip] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);
  const label = `非表示のタスク ${count} 件`;

  const cancel = () => {
    clearTimeout(timer.current);
    setTooltip(false);
  };
  useEffect(
    () => () => {
      clearTimeout(timer.current);
    },
    [],
  );

  return (
    <div role="none" data-hidden-marker-row="" data-level={depth + 1} className="relative flex" style={{ paddingLeft: rowPadding(depth) }}>
      <PanelButton
        aria-label={label}
        data-hidden-tasks-marker=""
        className="ml-1 rounded px-1.5 leading-5 text-gray-500 hover:bg-gray-300 dark:text-gray-400 dark:hover:bg-gray-700"
        onClick={onClick}
        onMouseEnter={() => {
          timer.current = setTimeout(() => {
            setTooltip(true);
          }, TOOLTIP_DELAY_MS);
        }}
        onMouseLeave={cancel}
      >
        …
      </PanelButton>
      {tooltip && (
        <span
          role="tooltip"
          className="pointer-events-none absolute top-full z-10 mt-1 rounded bg-gray-800 px-2 py-0.5 text-xs whitespace-nowrap text-gray-100 shadow dark:bg-gray-100 dark:text-gray-800"
          style={{ left: rowPadding(depth) }}
        >
          {label}
        </span>
      )}
    </div>
  );
}
