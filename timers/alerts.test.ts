import { describe, expect, it, vi } from "vitest";

import { type AlertOptions, createAlerts } from "./alerts";

function rig(overrides: Partial<AlertOptions> = {}) {
  const log: string[] = [];
  let volume = 0.5;
  const player = {
    volume: 1,
    currentTime: 1.2,
    play: vi.fn(() => {
      log.push(`play at ${String(player.volume)} from ${String(player.currentTime)}`);
      return Promise.resolve();
    }),
  };
  const options: AlertOptions = {
    player,
    volume: () => volume,
    notify: vi.fn((title: string, body: string) => {
      log.push(`notify ${title} / ${body}`);
      return Promise.resolve();
    }),
    permission: () => "denied",
    isPermissionGranted: vi.fn(() => Promise.resolve(true)),
    requestPermission: vi.fn(() => Promise.resolve("granted")),
    ...overrides,
  };
  return {
    alerts: createAlerts(options),
    options,
    player,
    log,
    setVolume: (next: number) => {
      volume = next;
    },
  };
}

describe("alerts", () => {
  it("play from the start at the volume of the moment, every time", () => {
    const { alerts, player, log, setVolume } = rig();
    alerts.playNotificationSound();
    player.currentTime = 0.8; // the first sound is still playing
    setVolume(0);
    alerts.playNotificationSound();
    expect(log).toEqual(["play at 0.5 from 0", "play at 0 from 0"]);
  });

  it("play the sound, then ask for the notification, and let failures of either pass", async () => {
    const { alerts, log } = rig({
      notify: (title, body) => {
        log.push(`notify ${title} / ${body}`);
        return Promise.reject(new Error("no notification service"));
      },
    });
    const unhandled = vi.fn();
    process.on("unhandledRejection", unhandled);
    alerts.showAlert("休憩完了", "作業を再開しましょう");
    await new Promise((resolve) => setTimeout(resolve, 0));
    process.off("unhandledRejection", unhandled);
    expect(log).toEqual(["play at 0.5 from 0", "notify 休憩完了 / 作業を再開しましょう"]);
    expect(unhandled).not.toHaveBeenCalled();
  });

  // How a player fails: later, by rejecting the play, or at once, as the audio element does
  // when it is handed a volume outside 0 to 1.
  it.each([
    [
      "refuses to play",
      (player: ReturnType<typeof rig>["player"]) => {
        player.play.mockImplementation(() => Promise.reject(new DOMException("not allowed", "NotAllowedError")));
      },
    ],
    [
      "throws from play",
      (player: ReturnType<typeof rig>["player"]) => {
        player.play.mockImplementation(() => {
          throw new DOMException("no source", "NotSupportedError");
        });
      },
    ],
    [
      "refuses the volume",
      (player: ReturnType<typeof rig>["player"]) => {
        Object.defineProperty(player, "volume", {
          set() {
            throw new DOMException("The index is not in the allowed range.", "IndexSizeError");
          },
        });
      },
    ],
  ])("still notify when the player %s", (_, fail) => {
    const { alerts, player, options } = rig();
    fail(player);
    expect(() => {
      alerts.showAlert("ポモドーロ作業完了", "タスク終了・一時停止後に休憩に切り替わります");
    }).not.toThrow();
    expect(options.notify).toHaveBeenCalledOnce();
  });

  // the page's permission, the host's answer to the query, whether permission is requested
  it.each([
    ["granted", true, false],
    ["denied", true, true],
    ["default", true, false],
    ["default", false, true],
  ] as const)(
    "with the page's permission %s and the host answering %s, requests: %s",
    async (page, host, requested) => {
      const { alerts, options } = rig({
        permission: () => page,
        isPermissionGranted: vi.fn(() => Promise.resolve(host)),
      });
      await alerts.ensureNotificationPermission();
      expect(options.isPermissionGranted).toHaveBeenCalledTimes(page === "default" ? 1 : 0);
      expect(options.requestPermission).toHaveBeenCalledTimes(requested ? 1 : 0);
    },
  );
});
