import type { UpdaterState } from "./updaterStore";

export type NoticeCard = "failure" | "progress" | "postUpdate" | null;

// The one card the update notice shows; the first rule that holds wins.
export function chooseNoticeCard(state: Pick<UpdaterState, "status" | "dismissed" | "updatedToVersion">): NoticeCard {
  if (state.status === "error" && !state.dismissed) return "failure";
  if ((state.status === "downloading" || state.status === "ready" || state.status === "installing") && !state.dismissed) {
    return "progress";
  }
  if (state.updatedToVersion !== null) return "postUpdate";
  return null;
}
