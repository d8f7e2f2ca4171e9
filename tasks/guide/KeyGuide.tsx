import { useEffect, useMemo, useRef, useState } from "react";

import { CrossGlyph } from "../../foundation/glyphs";
import { keyName } from "../view/keyName";
import { rememberFocus } from "../view/rememberFocus";
import { CLOSE_GUIDE_KEY, isGuideKey } from "./guideKeys";
import { keyCaps, keyGuide } from "./keyGuide";

function KeyCaps({ keyName: name }: { keyName: string }) {
  return (
    <span className="inline-flex items-center gap-0.5">
      {keyCaps(name).map((cap, k) => (
        <kbd
          key={k}
          className="min-w-5 rounded border border-b-2 border-gray-400 bg-gray-50 px-1 text-center font-sans text-xs leading-5 dark:border-gray-500 dark:bg-gray-800"
        >
          {cap}
        </kbd>
      ))}
    </span>
  );
}

/**
 * Every key of the main view, grouped, over the dimmed window: F1 or Ctrl+/ opens and closes it,
 * so does Escape or a click outside it, and the focus goes back to where it was.
 */
export function KeyGuide() {
  const [open, setOpen] = useState(false);
  const sections = useMemo(() => keyGuide(), []);
  const restoreFocus = useRef<() => void>(() => undefined);
  const closeButton = useRef<HTMLButtonElement>(null);
  const pressedOnOverlay = useRef(false);

  const close = () => {
    setOpen(false);
    restoreFocus.current();
  };

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (!isGuideKey(event) || event.defaultPrevented) return;
      const dialog = event.target instanceof Element ? event.target.closest("[role=dialog]") : null;
      // Another dialog holds the keyboard while it is open.
      if (dialog !== null && dialog.id !== "key-guide") return;
      event.preventDefault();
      if (dialog === null) {
        restoreFocus.current = rememberFocus(document);
        setOpen(true);
      } else {
        setOpen(false);
        restoreFocus.current();
      }
    };
    document.addEventListener("keydown", onKeyDown);
    return () => {
      document.removeEventListener("keydown", onKeyDown);
    };
  }, []);

  useEffect(() => {
    if (open) closeButton.current?.focus();
  }, [open]);

  if (!open) return null;
  return (
    <div
      data-testid="key-guide-overlay"
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/50"
      onPointerDown={(event) => {
        pressedOnOverlay.current = event.target === event.currentTarget;
      }}
      onClick={(event) => {
        if (event.target === event.currentTarget && pressedOnOverlay.current) close();
      }}
    >
      <div
        id="key-guide"
        role="dialog"
        aria-modal="true"
        aria-labelledby="key-guide-title"
        className="max-h-[85vh] w-[40rem] max-w-[90vw] overflow-y-auto rounded-2xl bg-gray-200 p-6 shadow-2xl transition-colors dark:bg-surface-dark"
        onKeyDown={(event) => {
          if (keyName(event) !== CLOSE_GUIDE_KEY) return;
          event.preventDefault();
          close();
        }}
      >
        <div className="mb-4 flex items-center justify-between">
          <h2 id="key-guide-title" className="text-lg font-bold">
            キーボード操作
          </h2>
          <button
            ref={closeButton}
            type="button"
            aria-label="閉じる"
            className="cursor-pointer rounded p-1 transition-colors hover:bg-gray-300 focus-visible:outline-2 focus-visible:outline-task-timer dark:hover:bg-gray-700"
            onClick={close}
          >
            <CrossGlyph size={20} />
          </button>
        </div>
        <div className="columns-2 gap-6">
          {sections.map((section) => (
            <section key={section.heading} className="mb-4 break-inside-avoid">
              <h3 className="mb-1 text-sm font-bold text-gray-600 dark:text-gray-300">{section.heading}</h3>
              <dl className="flex flex-col gap-1 text-sm">
                {section.lines.map((line) => (
                  <div key={line.label + (line.when ?? "")} className="flex items-start justify-between gap-3">
                    <dt className="flex flex-wrap items-center gap-1">
                      {line.keys.map((key, k) => (
                        <span key={key} className="inline-flex items-center gap-1">
                          {k > 0 && <span className="text-xs text-gray-500">/</span>}
                          <KeyCaps keyName={key} />
                        </span>
                      ))}
                    </dt>
                    <dd className="text-right">
                      {line.when !== undefined && <span className="text-xs text-gray-500 dark:text-gray-400">{line.when} </span>}
                      {line.label}
                    </dd>
                  </div>
                ))}
              </dl>
            </section>
          ))}
        </div>
      </div>
    </div>
  );
}
