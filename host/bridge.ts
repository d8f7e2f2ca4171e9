// The UI's side of the bridge to the host. Every host service is reached through invoke();
// a failure rejects with an Error whose message is exactly the host's error text.

type JsonValue = null | boolean | number | string | JsonValue[] | { [key: string]: JsonValue };

interface HostReply {
  id: number;
  ok: boolean;
  value?: unknown;
  error?: string;
}

interface HostEvent {
  channel: string;
  payload: unknown;
}

interface NuboHostHooks {
  reply(reply: HostReply): void;
  event(event: HostEvent): void;
}

declare global {
  interface Window {
    __nubo?: NuboHostHooks;
    webkit?: { messageHandlers?: { nubo?: { postMessage(message: unknown): Promise<unknown> } } };
  }
}

export type { JsonValue };

export class HostUnavailableError extends Error {}

const listeners = new Map<string, Set<(payload: unknown) => void>>();

function hostHandler() {
  const handler = globalThis.window?.webkit?.messageHandlers?.nubo;
  if (!handler) throw new HostUnavailableError("the Nubo host is not available");
  return handler;
}

export async function invoke<T = unknown>(
  service: string,
  operation: string,
  args: Record<string, unknown> = {},
): Promise<T> {
  const answer = (await hostHandler().postMessage({ service, operation, args })) as HostReply;
  if (!answer.ok) throw new Error(answer.error ?? "");
  return answer.value as T;
}

// Host events (download progress, close requests) are delivered by name; the returned
// function removes the listener again.
export function listen(channel: string, listener: (payload: unknown) => void): () => void {
  let set = listeners.get(channel);
  if (!set) {
    set = new Set();
    listeners.set(channel, set);
  }
  set.add(listener);
  return () => set.delete(listener);
}

export function deliverEvent(event: HostEvent): void {
  for (const listener of listeners.get(event.channel) ?? []) listener(event.payload);
}
