import { afterEach, describe, expect, it, vi } from "vitest";

import { type AlertOptions, chimePlayer, createAlerts } from "./alerts";

function rig(overrides: Partial<AlertOptions> = {}) {
  const log: string[] = [];
  let volume = 0.5;
  const player = {
    volume: 1,
    currentTime: 1.2,
    prepare: vi.fn(),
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

describe("the chime player", () => {
  // An audio element that records what it is handed, and a fetch of the clip that answers
  // when the test lets it.
  function stage() {
    const elements: { src: string; volume: number; currentTime: number; plays: string[] }[] = [];
    vi.stubGlobal(
      "Audio",
      class {
        src = "";
        volume = 1;
        currentTime = 0;
        preload = "auto";
        plays: string[] = [];
        constructor() {
          elements.push(this);
        }
        play() {
          this.plays.push(`${this.src ? "clip" : "nothing"} at ${String(this.volume)} from ${String(this.currentTime)}`);
          return Promise.resolve();
        }
      },
    );
    const answers: ((answer: Response | Error) => void)[] = [];
    const fetched = vi.fn(
      () =>
        new Promise<Response>((resolve, reject) => {
          answers.push((answer) => {
            if (answer instanceof Error) reject(answer);
            else resolve(answer);
          });
        }),
    );
    vi.stubGlobal("fetch", fetched);
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const answer = async (outcome: Response | Error) => {
      answers.shift()?.(outcome);
      await new Promise((resolve) => setTimeout(resolve, 0));
    };
    return { elements, fetched, answer };
  }

  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  it("fetches the clip once, when first made ready, and plays it as set", async () => {
    const { elements, fetched, answer } = stage();
    const player = chimePlayer("/chime.mp3");
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(fetched).not.toHaveBeenCalled();
    expect(elements[0]?.src).toBe("");

    player.prepare();
    player.prepare();
    expect(fetched).toHaveBeenCalledOnce();
    expect(fetched).toHaveBeenCalledWith("/chime.mp3");
    await answer(new Response(new Blob(["mp3"])));
    expect(elements[0]?.src).toMatch(/^blob:/);

    player.volume = 0.3;
    player.currentTime = 0;
    await Promise.all([player.play(), player.play()]);
    expect(elements[0]?.plays).toEqual(["clip at 0.3 from 0", "clip at 0.3 from 0"]);
    expect(fetched).toHaveBeenCalledOnce();
  });

  it("lets a play fetch the clip itself, rejects it when the fetch fails and fetches again at the next", async () => {
    const { elements, fetched, answer } = stage();
    const player = chimePlayer();
    player.prepare();
    await answer(new Error("offline")); // a failed readying is only logged
    const failed = expect(player.play()).rejects.toThrow("gone");
    expect(fetched).toHaveBeenCalledTimes(2);
    await answer(new Error("gone"));
    await failed;
    expect(elements[0]?.plays).toEqual([]);

    const next = player.play();
    expect(fetched).toHaveBeenCalledTimes(3);
    await answer(new Response(new Blob(["mp3"])));
    await next;
    expect(elements[0]?.plays).toEqual(["clip at 1 from 0"]);
  });
});
