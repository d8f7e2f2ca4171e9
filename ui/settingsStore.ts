import { createPersistedStore } from "../foundation/persistedStore";
import type { PreferenceStorageSource } from "../foundation/preferenceStorage";
import type { Listener } from "../foundation/store";
import { applyTheme } from "./theme";

export type Theme = "light" | "dark" | "system";

export interface SettingsState {
  theme: Theme;
  notificationVolume: number;
  taskTargetTime: number;
  pomodoroWorkTime: number;
  pomodoroBreakTime: number;
  pomodoroLongBreakTime: number;
  /** Counting work stops while the screen is locked. */
  pauseOnLock: boolean;
  /** Counting work stops after idleTime seconds without input; off by default, since reading or a call is work too. */
  pauseOnIdle: boolean;
  idleTime: number;
}

export interface SettingsStore {
  getState: () => SettingsState;
  subscribe: (listener: Listener) => () => void;
  setTheme: (theme: Theme) => void;
  setNotificationVolume: (volume: number) => void;
  setTaskTargetTime: (seconds: number) => void;
  setPomodoroWorkTime: (seconds: number) => void;
  setPomodoroBreakTime: (seconds: number) => void;
  setPomodoroLongBreakTime: (seconds: number) => void;
  setPauseOnLock: (on: boolean) => void;
  setPauseOnIdle: (on: boolean) => void;
  setIdleTime: (seconds: number) => void;
}

const DEFAULT_SETTINGS: SettingsState = {
  theme: "system",
  notificationVolume: 0.5,
  taskTargetTime: 1800,
  pomodoroWorkTime: 1500,
  pomodoroBreakTime: 300,
  pomodoroLongBreakTime: 3600,
  pauseOnLock: true,
  pauseOnIdle: false,
  idleTime: 300,
};

function clampVolume(volume: number): number {
  return Math.min(1, Math.max(0, volume));
}

export function createSettingsStore(options: { storage?: PreferenceStorageSource } = {}): SettingsStore {
  const store = createPersistedStore<SettingsState>(
    { ...DEFAULT_SETTINGS },
    {
      key: "settings",
      storage: options.storage,
      fields: [
        "theme",
        "notificationVolume",
        "taskTargetTime",
        "pomodoroWorkTime",
        "pomodoroBreakTime",
        "pomodoroLongBreakTime",
        "pauseOnLock",
        "pauseOnIdle",
        "idleTime",
      ],
      // The audio element refuses a volume outside 0 to 1, so a stored one is held to the same
      // range as one the slider sets.
      correctLoaded: (state) => ({ ...state, notificationVolume: clampVolume(state.notificationVolume) }),
      // The theme is on the root element before the main view draws its first frame.
      afterLoad: (state) => {
        applyTheme(state.theme);
      },
    },
  );
  return {
    getState: store.getState,
    subscribe: store.subscribe,
    setTheme(theme) {
      // Applied first, so the look changes at once even if storing fails.
      applyTheme(theme);
      store.setState({ theme });
    },
    setNotificationVolume: (volume) => {
      store.setState({ notificationVolume: clampVolume(volume) });
    },
    setTaskTargetTime: (seconds) => {
      store.setState({ taskTargetTime: seconds });
    },
    setPomodoroWorkTime: (seconds) => {
      store.setState({ pomodoroWorkTime: seconds });
    },
    setPomodoroBreakTime: (seconds) => {
      store.setState({ pomodoroBreakTime: seconds });
    },
    setPomodoroLongBreakTime: (seconds) => {
      store.setState({ pomodoroLongBreakTime: seconds });
    },
    setPauseOnLock: (on) => {
      store.setState({ pauseOnLock: on });
    },
    setPauseOnIdle: (on) => {
      store.setState({ pauseOnIdle: on });
    },
    setIdleTime: (seconds) => {
      store.setState({ idleTime: seconds });
    },
  };
}
