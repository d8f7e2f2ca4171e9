import type { Crumb } from "../zoom/zoomPath";
import { PanelButton } from "./PanelButton";

/** The way back out of a zoom: the whole list, then each ancestor of the zoomed task, each a button. */
export function ZoomBreadcrumb({ path, zoomTo }: { path: readonly Crumb[]; zoomTo: (taskId: string | null) => void }) {
  if (path.length === 0) return null;
  return (
    <nav aria-label="ズームの位置" className="flex min-w-0 shrink-0 flex-wrap items-center gap-1 text-sm">
      {path.map((crumb, k) => (
        <span key={crumb.taskId ?? ""} className="flex min-w-0 items-center gap-1">
          {k > 0 && (
            <span aria-hidden="true" className="text-gray-400 dark:text-gray-500">
              ›
            </span>
          )}
          <PanelButton
            data-crumb={crumb.taskId ?? "home"}
            className="max-w-48 truncate rounded px-1.5 leading-6 text-gray-600 hover:bg-gray-300 dark:text-gray-300 dark:hover:bg-gray-700"
            onClick={() => {
              zoomTo(crumb.taskId);
            }}
          >
            {crumb.title === "" ? "（無題）" : crumb.title}
          </PanelButton>
        </span>
      ))}
    </nav>
  );
}
