// The look follows the attribute data-theme of the root element: "dark", or "system" while
// the desktop prefers dark. Any other text gives the light look; nothing here checks it.
export function applyTheme(theme: string): void {
  document.documentElement.setAttribute("data-theme", theme);
}
