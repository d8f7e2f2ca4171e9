// For stand-ins of the host in tests: the error the page script rejects a failed request with.
import type { BridgeError, FailureCode } from "../client";

export function bridgeError(message: string, code: FailureCode, sqliteCode?: number): BridgeError {
  const error = new Error(message) as Error & { code: FailureCode; sqliteCode?: number };
  error.code = code;
  if (sqliteCode !== undefined) error.sqliteCode = sqliteCode;
  return error;
}
