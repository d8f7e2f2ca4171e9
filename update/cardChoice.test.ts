import { describe, expect, it } from "vitest";

import { chooseNoticeCard } from "./cardChoice";
import type { UpdaterStatus } from "./updaterStore";

describe("the card of the update notice", () => {
  it.each<[UpdaterStatus, boolean, string | null, ReturnType<typeof chooseNoticeCard>]>([
    ["error", false, null, "failure"],
    ["error", false, "0.4.0", "failure"],
    ["error", true, null, null],
    ["error", true, "0.4.0", "postUpdate"],
    ["downloading", false, "0.4.0", "progress"],
    ["ready", false, null, "progress"],
    ["installing", false, null, "progress"],
    ["downloading", true, null, null],
    ["ready", true, "0.4.0", "postUpdate"],
    ["idle", false, "0.4.0", "postUpdate"],
    ["idle", false, null, null],
    ["idle", true, null, null],
  ])("status %s, dismissed %s, updated to %s: %s", (status, dismissed, updatedToVersion, card) => {
    expect(chooseNoticeCard({ status, dismissed, updatedToVersion })).toBe(card);
  });
});
