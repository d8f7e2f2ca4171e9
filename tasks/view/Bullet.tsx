import type { MouseEvent } from "react";

import { CheckGlyph } from "../../foundation/glyphs";

interface BulletProps {
  done: boolean;
  collapsedWithChildren: boolean;
  /** A press starts a drag of the row; a press released in place zooms into it. */
  onPress: (event: MouseEvent<HTMLButtonElement>) => void;
  /** Activation without a pointer (a screen reader's press) zooms into the row. */
  onActivate: () => void;
}

/** A check mark for a done task, else a dot; a grey disc behind it stands for collapsed children. */
export function Bullet({ done, collapsedWithChildren, onPress, onActivate }: BulletProps) {
  return (
    <button
      type="button"
      tabIndex={-1}
      aria-label="このタスクにズーム"
      title="このタスクにズーム"
      data-bullet={done ? "done" : "open"}
      data-collapsed-disc={collapsedWithChildren ? "" : undefined}
      onMouseDown={onPress}
      onClick={(event) => {
        if (event.detail === 0) onActivate();
      }}
      className={`mt-0.5 flex size-5 shrink-0 cursor-grab items-center justify-center rounded-full transition-colors hover:bg-gray-200 dark:hover:bg-gray-700 ${
        collapsedWithChildren ? "bg-gray-300 dark:bg-gray-600" : ""
      }`}
    >
      <BulletMark done={done} />
    </button>
  );
}

/** The bullet's mark alone, where a row is only shown (a search result): a check mark or a dot. */
export function BulletMark({ done }: { done: boolean }) {
  return done ? (
    <CheckGlyph size={14} weight={3} className="text-gray-500 dark:text-gray-400" />
  ) : (
    <span className="size-1.5 rounded-full bg-gray-600 dark:bg-gray-300" />
  );
}
