import type { ReactNode } from "react";

import { CrossGlyph } from "../foundation/glyphs";

// The frame every card of the update notice shares. The window places it: in the bottom right
// corner, above everything else, the settings dialog included, stacked with the other cards
// there. A card without onClose has no close button: it goes only when the question it asks is
// answered.
export function NoticeCard({ title, onClose, children }: { title: ReactNode; onClose?: () => void; children?: ReactNode }) {
  return (
    <div
      role="status"
      className="w-80 max-w-[calc(100vw-32px)] rounded-2xl border border-gray-200 bg-gray-50 p-4 shadow-[0_25px_50px_-12px_rgb(0_0_0/0.25)] transition-colors dark:border-gray-700 dark:bg-gray-800"
    >
      <div className="flex items-center gap-2">
        <div className="min-w-0 flex-1 font-bold">{title}</div>
        {onClose !== undefined && (
          <button
            type="button"
            aria-label="カードを閉じる"
            onClick={onClose}
            className="shrink-0 cursor-pointer rounded p-1 transition-[background-color] hover:bg-gray-300 dark:hover:bg-gray-700"
          >
            <CrossGlyph size={20} />
          </button>
        )}
      </div>
      {children !== undefined && <div className="mt-2">{children}</div>}
    </div>
  );
}
