import { invoke, listen } from "../bridge/client";

export interface CloseRequestedEvent {
  preventDefault(): void;
  readonly defaultPrevented: boolean;
}

// Subscribes to close requests of the main window. The host holds every close while a
// handler is subscribed and hands it here; unless the handler prevents it, the window is
// destroyed as soon as the handler has finished.
export async function onCloseRequested(
  handler: (event: CloseRequestedEvent) => void | Promise<void>,
): Promise<() => void> {
  const unlisten = listen("window:close-requested", () => {
    let prevented = false;
    const event: CloseRequestedEvent = {
      preventDefault: () => {
        prevented = true;
      },
      get defaultPrevented() {
        return prevented;
      },
    };
    void Promise.resolve(handler(event)).finally(() => {
      if (!prevented) void destroyWindow();
    });
  });
  await invoke("window", "holdCloseRequests", { hold: true });
  return () => {
    unlisten();
    void invoke("window", "holdCloseRequests", { hold: false });
  };
}

export async function destroyWindow(): Promise<void> {
  await invoke("window", "destroy");
}

export function appVersion(): Promise<string> {
  return invoke<string>("app", "version");
}
