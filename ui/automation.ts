// The end-to-end tests drive the stores from the page until every store has its view. Only the
// automation build lets WebDriver in (the product refuses it), and the page is told it is
// driven through navigator.webdriver, so the product never carries the handle.
export function exposeToAutomation(members: Record<string, unknown>): void {
  if (!navigator.webdriver) return;
  (window as unknown as { __nuboAutomation?: Record<string, unknown> }).__nuboAutomation = members;
}
