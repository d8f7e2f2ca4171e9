import { type ClipboardEvent, type KeyboardEvent, useLayoutEffect, useRef } from "react";

import { caretOffset, placeCaret } from "./caret";
import { titleElementId } from "./focusTask";
import { carryCaret, joinTitleEdits } from "../titleEdits";
import type { EditSource } from "../undo/stepShape";
import type { RowActions } from "./rowActions";

// WebKit reports the Enter that confirms an input method's candidate with isComposing false;
// only its keyCode 229 tells it apart from an Enter that splits the row.
const COMPOSITION_KEY_CODE = 229;

/**
 * A task's title, edited in place. The element's text is written only when the stored title
 * differs from it, so typing never has its text rewritten under the caret; every edit outside
 * an input method's composition is sent as the whole new title. A title changed elsewhere (another
 * device's edit) keeps the caret beside the text it was at, and waits while an input method
 * composes: the composed text is then joined with that change.
 */
export function TaskTitle({ taskId, title, actions }: { taskId: string; title: string; actions: RowActions }) {
  const element = useRef<HTMLDivElement>(null);
  const composing = useRef(false);
  const caretAfterRedraw = useRef<number | null>(null);
  const latestTitle = useRef(title);
  const titleBeforeComposition = useRef(title);

  useLayoutEffect(() => {
    const node = element.current;
    if (node === null) return;
    latestTitle.current = title;
    if (composing.current) return;
    const shown = node.textContent;
    if (shown !== title) {
      const caret = node.ownerDocument.activeElement === node ? caretOffset(node) : null;
      node.textContent = title;
      if (caret !== null) caretAfterRedraw.current ??= carryCaret(shown, title, caret);
    }
    const caret = caretAfterRedraw.current;
    caretAfterRedraw.current = null;
    if (caret !== null && node.ownerDocument.activeElement === node) placeCaret(node, caret);
  }, [title]);

  const sendTitle = (node: HTMLElement, source: EditSource) => {
    const caret = caretOffset(node);
    if (
      actions.dispatch(
        {
          type: "updateTitle",
          payload: { taskId, newTitle: node.textContent },
        },
        { source },
      ).updated
    ) {
      caretAfterRedraw.current = caret;
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    // eslint-disable-next-line @typescript-eslint/no-deprecated -- the only mark of a confirming Enter (above)
    if (composing.current || event.nativeEvent.isComposing || event.keyCode === COMPOSITION_KEY_CODE) return;
    actions.pressKey(taskId, event.currentTarget, event);
  };

  // Only the plain text enters a title, put in at the caret as if typed.
  const onPaste = (event: ClipboardEvent<HTMLDivElement>) => {
    event.preventDefault();
    const node = event.currentTarget;
    const selection = node.ownerDocument.getSelection();
    const start = caretOffset(node);
    if (selection === null || start === null) return;
    const end = start + selection.toString().length;
    const pasted = event.clipboardData.getData("text/plain");
    const text = node.textContent;
    node.textContent = text.slice(0, start) + pasted + text.slice(end);
    placeCaret(node, start + pasted.length);
    sendTitle(node, "typing");
  };

  return (
    <div
      ref={element}
      id={titleElementId(taskId)}
      contentEditable="plaintext-only"
      suppressContentEditableWarning
      spellCheck={false}
      className="min-w-4 whitespace-pre-wrap outline-none wrap-anywhere"
      onKeyDown={onKeyDown}
      onInput={(event) => {
        if (composing.current || event.nativeEvent.isComposing) return;
        sendTitle(event.currentTarget, "typing");
      }}
      onCompositionStart={(event) => {
        composing.current = true;
        titleBeforeComposition.current = event.currentTarget.textContent;
      }}
      onCompositionEnd={(event) => {
        composing.current = false;
        const node = event.currentTarget;
        const base = titleBeforeComposition.current;
        if (latestTitle.current !== base) {
          const composed = node.textContent;
          const caret = caretOffset(node);
          const joined = joinTitleEdits(base, composed, latestTitle.current);
          if (joined !== composed) {
            node.textContent = joined;
            if (caret !== null) placeCaret(node, carryCaret(composed, joined, caret));
          }
        }
        sendTitle(node, "composition");
      }}
      onPaste={onPaste}
    />
  );
}
