import { CheckGlyph } from "../../foundation/glyphs";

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
        <CheckGlyph size={14} weight={3} className="text-gray-500 dark:text-gray-400" />
      ) : (
        <span className="size-1.5 rounded-full bg-gray-600 dark:bg-gray-300" />
      )}
    </span>
  );
}
