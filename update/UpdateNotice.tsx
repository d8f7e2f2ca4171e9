import { useCallback, useSyncExternalStore } from "react";

import { NoticeButton } from "./NoticeButton";
import { NoticeCard } from "./NoticeCard";
import { chooseNoticeCard } from "./cardChoice";
import { INSTALL_FAILURE_TEXTS, type InstallFailure } from "./installFailure";
import { downloadPercent, formatMegabytes } from "./progressFigures";
import type { UpdaterState, UpdaterStore } from "./updaterStore";

const mutedText = "text-gray-600 dark:text-gray-400";

// The small card that tells the user about updates: the download and its installation, a
// failure, or the version an update has just brought. The window places it in its corner.
export function UpdateNotice({ updater, showReleaseNotes }: { updater: UpdaterStore; showReleaseNotes: () => void }) {
  const state = useStateOncePerFrame(updater);
  const card = chooseNoticeCard(state);
  if (card === null) return null;
  return card === "failure" ? (
    <FailureCard updater={updater} installFailure={state.installFailure} />
  ) : card === "progress" ? (
    <ProgressCard state={state} updater={updater} />
  ) : (
    <PostUpdateCard version={state.updatedToVersion ?? ""} updater={updater} showReleaseNotes={showReleaseNotes} />
  );
}

// A download changes the store once per received piece, often hundreds of times a second; the
// card is drawn at most once per frame, from the latest state.
function useStateOncePerFrame(updater: UpdaterStore): UpdaterState {
  const subscribe = useCallback(
    (listener: () => void) => {
      let frame = 0;
      const unsubscribe = updater.subscribe(() => {
        frame ||= requestAnimationFrame(() => {
          frame = 0;
          listener();
        });
      });
      return () => {
        cancelAnimationFrame(frame);
        unsubscribe();
      };
    },
    [updater],
  );
  return useSyncExternalStore(subscribe, updater.getState);
}

function ProgressCard({ state, updater }: { state: UpdaterState; updater: UpdaterStore }) {
  const { status, downloadedLength, contentLength } = state;
  return (
    <NoticeCard
      title={
        <>
          更新があります <span className={`font-normal ${mutedText}`}>(v{state.newVersion})</span>
        </>
      }
      onClose={updater.dismiss}
    >
      <div className="flex h-20 flex-col">
        <div className="flex-1">
          {status === "ready" && <p className={`text-xs ${mutedText}`}>アプリを閉じても更新されます</p>}
          {status === "downloading" && (
            <>
              <div className="h-2 overflow-hidden rounded-full bg-gray-300 transition-colors dark:bg-gray-700">
                <div
                  role="progressbar"
                  aria-valuenow={Math.round(downloadPercent(downloadedLength, contentLength))}
                  className="h-full bg-gray-500 transition-all dark:bg-gray-400"
                  style={{ width: `${String(downloadPercent(downloadedLength, contentLength))}%` }}
                />
              </div>
              <p className={`mt-1 text-xs ${mutedText}`}>
                ダウンロード中... {formatMegabytes(downloadedLength)}
                {contentLength > 0 && ` / ${formatMegabytes(contentLength)}`}
              </p>
            </>
          )}
          {status === "installing" && <p className={`text-sm ${mutedText}`}>更新を適用しています...</p>}
        </div>
        <div>
          {state.installOnReady && status === "downloading" ? (
            <p className={`text-sm ${mutedText}`}>ダウンロードが終わり次第、再起動します</p>
          ) : (
            <NoticeButton
              look="primary"
              disabled={status === "installing"}
              onClick={() => {
                // A failure has been reported and is shown by the failure card.
                updater.requestInstall().catch(() => undefined);
              }}
            >
              更新して再起動
            </NoticeButton>
          )}
        </div>
      </div>
    </NoticeCard>
  );
}

function FailureCard({ updater, installFailure }: { updater: UpdaterStore; installFailure: InstallFailure | null }) {
  return (
    <NoticeCard title="更新に失敗しました" onClose={updater.dismiss}>
      <p className={`mb-3 text-sm ${mutedText}`}>
        {installFailure && INSTALL_FAILURE_TEXTS[installFailure]}
        もう一度お試しください。
      </p>
      <div className="flex gap-2">
        <NoticeButton look="primary" onClick={() => void updater.retry()}>
          再試行
        </NoticeButton>
        <NoticeButton look="secondary" onClick={updater.dismiss}>
          閉じる
        </NoticeButton>
      </div>
    </NoticeCard>
  );
}

function PostUpdateCard({
  version,
  updater,
  showReleaseNotes,
}: {
  version: string;
  updater: UpdaterStore;
  showReleaseNotes: () => void;
}) {
  return (
    <NoticeCard title={`バージョン ${version} に更新しました`} onClose={updater.clearUpdatedToVersion}>
      <NoticeButton
        look="primary"
        onClick={() => {
          showReleaseNotes();
          updater.clearUpdatedToVersion();
        }}
      >
        更新内容を見る
      </NoticeButton>
    </NoticeCard>
  );
}
