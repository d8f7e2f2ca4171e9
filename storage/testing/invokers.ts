// Wrappers around an invoker for tests: see every request, or make chosen requests fail.
import { bridgeError } from "../../bridge/testing/bridgeError";
import type { Invoker } from "../database";

export interface Call {
  operation: string;
  query?: string;
  values?: unknown[];
}

export function recording(inner: Invoker): { invoke: Invoker; calls: Call[] } {
  const calls: Call[] = [];
  const invoke: Invoker = (service, operation, args) => {
    calls.push({ operation, query: args.query as string | undefined, values: args.values as unknown[] | undefined });
    return inner(service, operation, args);
  };
  return { invoke, calls };
}

/** Fails, with `failure`, every request for which `shouldFail` answers true; the rest pass through. */
export function failing(
  inner: Invoker,
  shouldFail: (call: Call) => boolean,
  failure: Error = bridgeError("disk I/O error", "failed"),
): Invoker {
  return (service, operation, args) => {
    const call = { operation, query: args.query as string | undefined, values: args.values as unknown[] | undefined };
    if (shouldFail(call)) return Promise.reject(failure);
    return inner(service, operation, args);
  };
}
