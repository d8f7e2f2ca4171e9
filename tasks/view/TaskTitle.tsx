import { type ClipboardEvent, type KeyboardEvent, useLayoutEffect, useRef } from "react";

import { caretOffset, placeCaret } from "./caret";
import { titleElementId } from "./focusTask";
import type { EditSource } from "../undo/stepShape";
import type { RowActions } from "./rowActions";

// WebKit reports the Enter that confirms an input method's candidate with isComposing false;
// only its keyCode 229 tells it apart from an Enter that splits the row.
const COMPOSITION_KEY_CODE = 229;

/**
 * A task's title, edited in place. The element's text is written only when the stored title
 * differs from it, so typing never has its text rewritten under the caret; every edit outside
 * an input method's composition is sent as the whole new title.
 */
export function TaskTitle({ taskId, title, actions }: { taskId: string; title: string; actions: RowActions }) {
  const element = useRef<HTMLDivElement>(null);
  const composing = useRef(false);
  const caretAfterRedraw = useRef<number | null>(null);

  useLayoutEffect(() => {
    const node = element.current;
    if (node === null) return;
    if (node.textContent !== title) node.textContent = title;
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
      onCompositionStart={() => {
        composing.current = true;
      }}
      onCompositionEnd={(event) => {
        composing.current = false;
        sendTitle(event.currentTarget, "composition");
      }}
      onPaste={onPaste}
    />
  );
}
