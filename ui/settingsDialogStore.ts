import { createStore, type Listener } from "../foundation/store";

export interface SettingsDialogState {
  isOpen: boolean;
  /** A section of the dialog to scroll to once, by its target name, or null. */
  target: string | null;
}

export interface SettingsDialogStore {
  getState: () => SettingsDialogState;
  subscribe: (listener: Listener) => () => void;
  open: (target?: string | null) => void;
  close: () => void;
  clearTarget: () => void;
}

export function createSettingsDialogStore(): SettingsDialogStore {
  const store = createStore<SettingsDialogState>({ isOpen: false, target: null });
  return {
    getState: store.getState,
    subscribe: store.subscribe,
    open: (target = null) => {
      store.setState({ isOpen: true, target });
    },
    close: () => {
      store.setState({ isOpen: false, target: null });
    },
    clearTarget: () => {
      store.setState({ target: null });
    },
  };
}
