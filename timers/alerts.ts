import { invoke } from "../bridge/client";

// The one player of the embedded chime, made when the UI loads and reused for every alert.
// GStreamer cannot read the app's own URL scheme, so the clip is fetched once and played from
// a blob URL.
export interface SoundPlayer {
  volume: number;
  currentTime: number;
  play(): Promise<void>;
}

export interface Alerts {
  playNotificationSound: () => void;
  showAlert: (title: string, body: string) => void;
  ensureNotificationPermission: () => Promise<void>;
}

export interface AlertOptions {
  player: SoundPlayer;
  volume: () => number;
  notify: (title: string, body: string) => Promise<unknown>;
  permission: () => NotificationPermission;
  isPermissionGranted: () => Promise<boolean>;
  requestPermission: () => Promise<string>;
}

export function createAlerts(options: AlertOptions): Alerts {
  const { player } = options;
  // A sound that cannot play is left out: the notification and whatever the alert's timer does
  // next must not depend on it. The player throws at once for some faults (a volume it refuses)
  // and rejects later for others.
  function playNotificationSound() {
    try {
      player.volume = options.volume();
      // Rewound every time: a second alert cuts the first sound and starts it over.
      player.currentTime = 0;
      player.play().catch(() => undefined);
    } catch {
      // Left out like a rejected play.
    }
  }
  return {
    playNotificationSound,
    showAlert(title, body) {
      playNotificationSound();
      options.notify(title, body).catch(() => undefined);
    },
    async ensureNotificationPermission() {
      const state = options.permission();
      const granted = state === "default" ? await options.isPermissionGranted() : state === "granted";
      if (!granted) await options.requestPermission();
    },
  };
}

export function chimePlayer(url = "/notification.mp3"): SoundPlayer {
  const audio = new Audio();
  // Not preloaded: WebKitGTK's GStreamer player, once it has prepared a clip ahead and then
  // waited a few seconds, starts the first play() but never sends a sample to the sound server
  // (measured: stuck at 0 s, silent). A player first prepared by play() itself plays, also
  // again after idling. The clip is in memory as a blob, so nothing is lost by waiting.
  audio.preload = "none";
  void fetch(url)
    .then((answer) => answer.blob())
    .then((blob) => {
      audio.src = URL.createObjectURL(blob);
    })
    .catch((error: unknown) => {
      console.error("Could not load the alert sound:", error);
    });
  return audio;
}

export function hostNotifications(): Pick<
  AlertOptions,
  "notify" | "permission" | "isPermissionGranted" | "requestPermission"
> {
  return {
    notify: (title, body) => invoke("notifications", "notify", { options: { title, body } }),
    permission: () => Notification.permission,
    isPermissionGranted: () => invoke<boolean>("notifications", "isPermissionGranted"),
    requestPermission: () => Notification.requestPermission(),
  };
}
