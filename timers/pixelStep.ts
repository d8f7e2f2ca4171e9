// A bar or a level that grows with a running timer is drawn at whole device pixels. Between two
// such steps its length stays exactly as it was, so a tick that moves the edge by a fraction of
// a pixel changes no style, starts no transition and makes the page draw no frame; the 500 ms
// glide runs only when the edge really moves, and then one device pixel at a time.

/** The length, in CSS pixels, that `fraction` of `length` CSS pixels covers in whole device pixels. */
export function pixelStep(fraction: number, length: number, devicePixelRatio: number): number {
  const ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
  const share = Number.isFinite(fraction) ? Math.min(1, Math.max(0, fraction)) : 0;
  // The small allowance keeps an exact step (a half of 300 px) from falling a pixel short
  // through floating-point error.
  return Math.floor(share * length * ratio + 1e-6) / ratio;
}

/**
 * The timing of the 500 ms glide from one drawn length to another, in CSS pixels: one step for
 * each device pixel the edge crosses, the first at once. The screen shows a box's edge at whole
 * device pixels, so a linear glide over n device pixels only ever shows n new pictures, and the
 * frames between them changed no pixel (about thirty of them for a one-pixel move). Steps draw
 * just those n pictures, over the same 500 ms; the first joins the tick's new time text.
 */
export function glideTiming(from: number, to: number, devicePixelRatio: number): string {
  const ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
  const pixels = Math.max(1, Math.round(Math.abs(to - from) * ratio));
  return `steps(${String(pixels)}, jump-start)`;
}
