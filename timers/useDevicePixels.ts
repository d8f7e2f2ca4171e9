import { type RefObject, useEffect, useState, useSyncExternalStore } from "react";

// How many device pixels a CSS pixel covers, followed as the window moves to a screen of
// another scale or the page is zoomed: a media query on the current ratio stops matching then.
function subscribeToRatio(listener: () => void): () => void {
  if (typeof window.matchMedia !== "function") return () => undefined;
  let query: MediaQueryList | undefined;
  const changed = () => {
    watch();
    listener();
  };
  const watch = () => {
    query?.removeEventListener("change", changed);
    query = window.matchMedia(`(resolution: ${String(window.devicePixelRatio)}dppx)`);
    query.addEventListener("change", changed);
  };
  watch();
  return () => {
    query?.removeEventListener("change", changed);
  };
}

export function useDevicePixelRatio(): number {
  return useSyncExternalStore(subscribeToRatio, () => window.devicePixelRatio || 1);
}

/** The element's content width in CSS pixels, followed through resizes; undefined until laid out. */
export function useContentWidth(ref: RefObject<HTMLElement | null>): number | undefined {
  const [width, setWidth] = useState<number>();
  useEffect(() => {
    const element = ref.current;
    if (!element || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver((entries) => {
      for (const entry of entries) setWidth(entry.contentRect.width);
    });
    observer.observe(element);
    return () => {
      observer.disconnect();
    };
  }, [ref]);
  return width;
}
