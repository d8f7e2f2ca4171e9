// The UI's side of the bridge to the host. The host places `__nuboHost` into the page before
// the UI's code runs; every host service is reached through invoke(), and a failure rejects
// with a BridgeError whose message is exactly the host's error text.

export type JsonValue = null | boolean | number | string | JsonValue[] | { [key: string]: JsonValue };

// The kinds of failure a request can end in, by the names the host gives them; the host's
// enumeration of them is the one that counts, and a test holds this list to it.
export const FAILURE_CODES = [
  "malformedRequest",
  "refused",
  "unknownCommand",
  "invalidArgument",
  "sqlite",
  "invalidValue",
  "failed",
] as const;
export type FailureCode = (typeof FAILURE_CODES)[number];

/**
 * What a failed request rejects with (the page script builds it). Decisions go by `code` and,
 * for SQLite's failures, by `sqliteCode` (SQLite's extended result code): the message is for
 * people and may be reworded.
 */
export interface BridgeError extends Error {
  readonly code: FailureCode;
  readonly sqliteCode?: number;
  /** A service's own finer cause in lower camel case, where it names one. */
  readonly reason?: string;
}

export function isBridgeError(error: unknown): error is BridgeError {
  const code = (error as { code?: unknown } | null)?.code;
  return error instanceof Error && (FAILURE_CODES as readonly unknown[]).includes(code);
}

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
