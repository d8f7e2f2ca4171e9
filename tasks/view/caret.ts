// Caret offsets in a title element, counted in UTF-16 code units from the title's start: the
// unit in which titles are split, joined and measured.

/** The caret offset (the start of the selection) inside the element, or null when the selection is elsewhere or absent. */
export function caretOffset(element: HTMLElement): number | null {
  const selection = element.ownerDocument.getSelection();
  if (selection === null || selection.rangeCount === 0) return null;
  const range = selection.getRangeAt(0);
  if (!element.contains(range.startContainer)) return null;
  const before = element.ownerDocument.createRange();
  before.selectNodeContents(element);
  before.setEnd(range.startContainer, range.startOffset);
  return before.toString().length;
}

/** True when the selection holds any text (a caret alone holds none). */
export function hasSelectedText(element: HTMLElement): boolean {
  const selection = element.ownerDocument.getSelection();
  return selection !== null && selection.rangeCount > 0 && !selection.getRangeAt(0).collapsed;
}

/** Places a collapsed selection at the offset, clipped to the text; at the element's start when it holds no text. */
export function placeCaret(element: HTMLElement, offset: number): void {
  const document = element.ownerDocument;
  const range = document.createRange();
  range.setStart(element, 0);
  const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
  let remaining = Math.max(0, offset);
  for (let node = walker.nextNode() as Text | null; node !== null; node = walker.nextNode() as Text | null) {
    if (remaining <= node.length) {
      range.setStart(node, remaining);
      break;
    }
    remaining -= node.length;
    range.setStart(node, node.length);
  }
  range.collapse(true);
  const selection = document.getSelection();
  selection?.removeAllRanges();
  selection?.addRange(range);
}
