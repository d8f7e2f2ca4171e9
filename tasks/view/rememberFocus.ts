import { caretOffset, placeCaret } from "./caret";

/**
 * Notes where the focus is now (and the caret, in a title), for a panel that takes the focus
 * for a while; the returned function puts both back. A title redrawn meanwhile is found again
 * by its id.
 */
export function rememberFocus(document: Document): () => void {
  const element = document.activeElement;
  if (!(element instanceof HTMLElement) || element === document.body) return () => undefined;
  const id = element.id;
  const offset = element.isContentEditable ? caretOffset(element) : null;
  return () => {
    const target = element.isConnected ? element : id === "" ? null : document.getElementById(id);
    if (target === null) return;
    target.focus({ preventScroll: true });
    if (offset !== null) placeCaret(target, offset);
  };
}
