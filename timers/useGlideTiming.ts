import { useLayoutEffect, useRef } from "react";

import { glideTiming } from "./pixelStep";

/**
 * The timing function for the transition of an edge drawn at `length` CSS pixels (undefined
 * while it is not known in pixels): steps over the device pixels between the length drawn before
 * and this one. A redraw that leaves the length alone keeps the timing, so a glide under way is
 * never given another.
 */
export function useGlideTiming(length: number | undefined, devicePixelRatio: number): string {
  const drawn = useRef<{ length: number | undefined; timing: string }>({ length, timing: "linear" });
  const { length: before, timing: kept } = drawn.current;
  const timing = length === undefined || before === undefined || length === before ? kept : glideTiming(before, length, devicePixelRatio);
  useLayoutEffect(() => {
    drawn.current = { length, timing };
  });
  return timing;
}
