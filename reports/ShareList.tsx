import { formatSpan } from "./formatSpan";
import type { Share } from "./summary";

// Focused time per task or per branch, each line with a bar as long as its part of the longest.
export function ShareList({ heading, shares, name }: { heading: string; shares: readonly Share[]; name: string }) {
  const longest = shares[0]?.seconds ?? 0;
  return (
    <section className="min-w-0 flex-1" data-testid={`history-${name}`}>
      <h3 className="mb-2 text-sm font-bold">{heading}</h3>
      {shares.length === 0 ? (
        <p className="text-sm text-gray-500 dark:text-gray-400">記録がありません</p>
      ) : (
        <ul className="flex flex-col gap-1.5">
          {shares.map((share) => (
            <li key={share.key} className="text-sm" data-testid="history-share">
              <div className="flex justify-between gap-2">
                <span className="truncate" data-share-path>{share.path.join(" / ")}</span>
                <span className="shrink-0 tabular-nums" data-share-time>{formatSpan(share.seconds)}</span>
              </div>
              <div className="h-1.5 rounded-full bg-gray-300 dark:bg-gray-700">
                <div
                  className="h-full rounded-full bg-task-timer"
                  style={{ width: `${String(longest > 0 ? (share.seconds / longest) * 100 : 0)}%` }}
                />
              </div>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
