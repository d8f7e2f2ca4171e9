// The UI's side of the bridge to the host. The host places `__nuboHost` into the page before
// the UI's code runs; every host service is reached through invoke(), and a failure rejects
// with an Error whose message is exactly the host's error text.

export type JsonValue = null | boolean | number | string | JsonValue[] | { [key: string]: JsonValue };

interface NuboHost {
  invoke(service: string, operation: string, args: Record<string, unknown>): Promise<unknown>;
  listen(channel: string, listener: (payload: unknown) => void): () => void;
}

declare global {
  interface Window {
    __nuboHost?: NuboHost;
  }
}

function host(): NuboHost {
  const bridge = (globalThis as { window?: Window }).window?.__nuboHost;
  if (!bridge) throw new Error("the Nubo host is not available");
  return bridge;
}

export function invoke<T = unknown>(
  service: string,
  operation: string,
  args: Record<string, unknown> = {},
): Promise<T> {
  return host().invoke(service, operation, args) as Promise<T>;
}

// Host events (download progress, close requests) arrive by channel; the returned function
// removes the listener again.
export function listen(channel: string, listener: (payload: unknown) => void): () => void {
  return host().listen(channel, listener);
}
