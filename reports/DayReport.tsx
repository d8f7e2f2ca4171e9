import type { ComponentType } from "react";

import type { TaskHistory } from "../foundation/records";
import { AddRunForm } from "./AddRunForm";
import type { ReportStore } from "./reportStore";
import { RunRow } from "./RunRow";
import { summarize } from "./summary";
import type { TaskChoices } from "./taskChoices";
import { Totals } from "./Totals";

// One day: its runs as squares, like today's, its totals, and each run open to correction.
export function DayReport({
  day,
  runs,
  reports,
  tasks,
  DaySquares,
}: {
  day: string;
  runs: readonly TaskHistory[];
  reports: ReportStore;
  tasks: TaskChoices;
  DaySquares: ComponentType<{ runs: readonly TaskHistory[] }>;
}) {
  const { total } = summarize(runs, tasks);
  return (
    <div className="flex flex-col gap-4">
      <div className="flex items-stretch gap-4">
        <div className="w-[220px] shrink-0">
          <DaySquares runs={runs} />
        </div>
        <div className="flex-1">
          <Totals totals={total} />
        </div>
      </div>
      {runs.length === 0 ? (
        <p className="text-sm text-gray-500 dark:text-gray-400">記録がありません</p>
      ) : (
        <ul className="flex flex-col gap-1.5" data-testid="history-runs">
          {runs.map((run) => (
            <RunRow
              // A stored change gives the row a new stamp and so fresh fields.
              key={`${run.id} ${run.updated_at}`}
              run={run}
              tasks={tasks}
              onCorrect={(correction) => void reports.correct(run.id, correction)}
              onRemove={() => void reports.remove(run.id)}
            />
          ))}
        </ul>
      )}
      <AddRunForm key={day} day={day} tasks={tasks} onAdd={(run) => void reports.add(run)} />
    </div>
  );
}
