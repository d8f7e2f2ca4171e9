// Calls of the host's services made from inside the page, through the bridge the UI uses.
import type { WebDriver } from "selenium-webdriver";

import { inPage } from "./page";

/** Answers {ok, value} or {ok: false, error} with the rejection's text. */
export async function invokeInPage(
  driver: WebDriver,
  service: string,
  operation: string,
  args: Record<string, unknown> = {},
): Promise<{ ok: boolean; value?: unknown; error?: string }> {
  return inPage(
    driver,
    ({ host }, service: string, operation: string, args: Record<string, unknown>) =>
      host.invoke(service, operation, args).then(
        (value) => ({ ok: true, value }),
        (error: unknown) => ({ ok: false, error: (error as Error).message }),
      ),
    service,
    operation,
    args,
  );
}

/** The rows of a query on the program's database. */
export async function select<T = Record<string, unknown>>(driver: WebDriver, query: string, values: unknown[] = []): Promise<T[]> {
  const answer = await invokeInPage(driver, "storage", "select", { db: "sqlite:nubo.db", query, values });
  if (!answer.ok) throw new Error(answer.error);
  return answer.value as T[];
}
