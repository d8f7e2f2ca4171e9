// How close to the scroller's top or bottom edge the pointer must come for the list to scroll.
export const EDGE_ZONE_PX = 48;
// The fastest scroll, reached at the edge itself and beyond it, in pixels per frame.
export const MAX_EDGE_SPEED_PX = 24;

/**
 * How far to scroll the list in one frame while a row is dragged with the pointer at `y`: negative
 * near the top edge, positive near the bottom, zero in between. The speed grows with the square of
 * the closeness, so a pointer just inside the zone creeps and one at (or past) the edge races.
 * A scroller too short for two zones splits its height between them.
 */
export function edgeScrollSpeed(y: number, top: number, bottom: number): number {
  const zone = Math.min(EDGE_ZONE_PX, (bottom - top) / 2);
  if (zone <= 0) return 0;
  const closeness = (distance: number) => Math.min(1, Math.max(0, (zone - distance) / zone));
  const up = closeness(y - top);
  const down = closeness(bottom - y);
  if (up > down) return -Math.max(1, Math.round(up * up * MAX_EDGE_SPEED_PX));
  if (down > up) return Math.max(1, Math.round(down * down * MAX_EDGE_SPEED_PX));
  return 0;
}
