import { invoke } from "../bridge/client";

// The one player of the embedded chime, made when the UI loads and reused for every alert.
// GStreamer cannot read the app's own URL scheme, so the clip is fetched once and played from
// a blob URL.
export interface SoundPlayer {
  volume: number;
  currentTime: number;
  play(): Promise<void>;
  /** Makes the clip ready, so that a play soon after starts without delay; a play does it too. */
  prepare(): void;
}

export interface Alerts {
  playNotificationSound: () => void;
  /** Readies the sound for an alert that may come: a timer counts, or its test button is in view. */
  prepareSound: () => void;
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
    prepareSound: () => {
      player.prepare();
    },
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
  // again after idling.
  audio.preload = "none";
  // The clip is fetched when it is first made ready (or played), not when the UI loads: an
  // element that has a source builds its GStreamer pipeline at once, preloading or not, and
  // that holds some 5 MB of the web view's memory for a sound that may never play. Building it
  // takes a tenth of a second or more, so the page readies the sound ahead of any alert. A
  // failed fetch is tried again by the next play.
  let loaded: Promise<void> | null = null;
  const load = () =>
    (loaded ??= fetch(url)
      .then((answer) => answer.blob())
      .then((blob) => {
        audio.src = URL.createObjectURL(blob);
      })
      .catch((error: unknown) => {
        loaded = null;
        console.error("Could not load the alert sound:", error);
        throw error;
      }));
  return {
    get volume() {
      return audio.volume;
    },
    set volume(volume: number) {
      audio.volume = volume;
    },
    get currentTime() {
      return audio.currentTime;
    },
    set currentTime(time: number) {
      audio.currentTime = time;
    },
    play: () => load().then(() => audio.play()),
    prepare: () => {
      load().catch(() => undefined);
    },
  };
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
