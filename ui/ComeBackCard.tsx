import { useSyncExternalStore } from "react";

import { type AwayStore, unansweredSeconds } from "../timers/away/awayStore";
import { formatDuration } from "../timers/formatDuration";
import { NoticeButton } from "../update/NoticeButton";
import { NoticeCard } from "../update/NoticeCard";

// Asks, once the user is back, whether the time away counts for the timers it stopped. It has
// no close button: the time away is kept until one of the two answers is given.
export function ComeBackCard({ away }: { away: AwayStore }) {
  const state = useSyncExternalStore(away.subscribe, away.getState);
  const seconds = unansweredSeconds(state);
  if (state.awaySince !== null || seconds === 0) return null;
  return (
    <NoticeCard title="おかえりなさい">
      <p className="text-sm">離席していた {formatDuration(seconds)} をタイマーに含めますか？</p>
      <div className="mt-3 flex justify-end gap-2">
        <NoticeButton
          look="secondary"
          onClick={() => {
            away.answer(false);
          }}
        >
          含めない
        </NoticeButton>
        <NoticeButton
          look="primary"
          onClick={() => {
            away.answer(true);
          }}
        >
          含める
        </NoticeButton>
      </div>
    </NoticeCard>
  );
}
