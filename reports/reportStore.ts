import { type Clock, localDateKey } from "../foundation/clock";
import type { NewTaskHistory, RunChange, RunCorrection, TaskHistory } from "../foundation/records";
import { createStore, type Listener } from "../foundation/store";
import { localDayStart, type Period, type PeriodKind, periodContaining, periodDays, shiftPeriod, storedBounds } from "./periods";
import type { DayTotalsRow } from "./summary";

/** A local day and its bounds as stored timestamps. */
export interface DayBounds {
  day: string;
  from: string;
  to: string;
}

/** Where the reports read the recorded runs and write their corrections, one statement each. */
export interface ReportRecords {
  getBetween: (from: string, to: string) => Promise<TaskHistory[]>;
  /**
   * The totals of each day that has runs, summed by the database between the bounds given: a
   * year holds too many runs to carry whole, and the bounds keep the days local.
   */
  getDayTotals: (days: readonly DayBounds[]) => Promise<DayTotalsRow[]>;
  get: (id: string) => Promise<TaskHistory | undefined>;
  /** Answers the run as stored after the correction. */
  correct: (id: string, correction: RunCorrection) => Promise<TaskHistory | undefined>;
  remove: (id: string) => Promise<void>;
  insert: (run: NewTaskHistory) => Promise<TaskHistory | undefined>;
}

/** The undo history the corrections join: each correction is one step of it. */
export interface CorrectionHistory {
  record: (changes: readonly RunChange[]) => void;
}

export interface ReportState {
  isOpen: boolean;
  period: Period;
  /** The runs of `shown`, oldest first; none for a year, which reads only `dayTotals`. */
  runs: readonly TaskHistory[];
  /** For a year, the totals of its days that have runs. */
  dayTotals: readonly DayTotalsRow[];
  /** The span `runs` belong to; null until the first read has answered. */
  shown: Period | null;
}

export interface ReportStore {
  getState: () => ReportState;
  subscribe: (listener: Listener) => () => void;
  /** Opens on today's day. */
  open: () => void;
  close: () => void;
  /** The span of the kind that holds `day`; without one, today if it is in the span shown now, else that span's first day. */
  show: (kind: PeriodKind, day?: string) => void;
  step: (direction: -1 | 1) => void;
  /** Reads the span shown again, after the runs changed elsewhere. */
  reload: () => void;
  correct: (id: string, correction: RunCorrection) => Promise<void>;
  remove: (id: string) => Promise<void>;
  add: (run: NewTaskHistory) => Promise<void>;
}

export interface ReportStoreOptions {
  records: ReportRecords;
  clock: Pick<Clock, "now">;
  history: CorrectionHistory;
  /** Told after every correction, so that whatever else shows runs reads them again. */
  onCorrected: () => void;
}

function dayBounds(period: Period): DayBounds[] {
  return periodDays(period).map((day, index, days) => ({
    day,
    from: new Date(localDayStart(day)).toISOString(),
    to: new Date(localDayStart(days[index + 1] ?? period.end)).toISOString(),
  }));
}

export function createReportStore({ records, clock, history, onCorrected }: ReportStoreOptions): ReportStore {
  const today = () => localDateKey(clock.now());
  const store = createStore<ReportState>({
    isOpen: false,
    period: periodContaining("day", today()),
    runs: [],
    dayTotals: [],
    shown: null,
  });
  // Only the newest read lands: stepping quickly through weeks never shows an older answer last.
  let reading = 0;

  async function read(period: Period) {
    reading += 1;
    const mine = reading;
    try {
      const { from, to } = storedBounds(period);
      if (period.kind === "year") {
        const dayTotals = await records.getDayTotals(dayBounds(period));
        if (mine === reading) store.setState({ runs: [], dayTotals, shown: period });
      } else {
        const runs = await records.getBetween(from, to);
        if (mine === reading) store.setState({ runs, dayTotals: [], shown: period });
      }
    } catch (error) {
      console.error("Failed to read the history:", error);
    }
  }

  function showPeriod(period: Period) {
    store.setState({ period });
    void read(period);
  }

  // A correction answers the run's rows before and after it, which become its undo step.
  async function write(change: () => Promise<RunChange | undefined>) {
    try {
      const done = await change();
      if (done !== undefined && (done.before !== null || done.after !== null)) history.record([done]);
    } catch (error) {
      console.error("Failed to correct the history:", error);
    }
    await read(store.getState().period);
    onCorrected();
  }

  return {
    getState: store.getState,
    subscribe: store.subscribe,
    open() {
      store.setState({ isOpen: true });
      showPeriod(periodContaining(store.getState().period.kind, today()));
    },
    close() {
      store.setState({ isOpen: false });
    },
    show(kind, day) {
      const { period } = store.getState();
      const now = today();
      const anchor = day ?? (now >= period.first && now < period.end ? now : period.first);
      showPeriod(periodContaining(kind, anchor));
    },
    step(direction) {
      showPeriod(shiftPeriod(store.getState().period, direction));
    },
    reload() {
      if (store.getState().isOpen) void read(store.getState().period);
    },
    correct: (id, correction) =>
      write(async () => {
        const before = (await records.get(id)) ?? null;
        const after = (await records.correct(id, correction)) ?? null;
        return { id, before, after };
      }),
    remove: (id) =>
      write(async () => {
        const before = (await records.get(id)) ?? null;
        await records.remove(id);
        return { id, before, after: null };
      }),
    add: (run) =>
      write(async () => {
        const after = await records.insert(run);
        return after === undefined ? undefined : { id: after.id, before: null, after };
      }),
  };
}
