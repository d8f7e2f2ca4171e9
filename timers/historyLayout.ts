// Where today's squares stand: all of one size, chosen so that the day's runs would fit a
// nominal 200 × 120 px area, laid left to right from the floor line upwards.
const GAP = 2;
const SIDES = [32, 16, 8, 4] as const;

function capacity(side: number): number {
  return Math.floor((200 + GAP) / (side + GAP)) * Math.floor((120 + GAP) / (side + GAP));
}

export function blockSize(count: number): number {
  return SIDES.find((side) => capacity(side) >= count) ?? 4;
}

/** Offsets of a square from the left edge and the bottom of the area it stands on. */
export function squarePlace(index: number, side: number, areaWidth: number): { left: number; bottom: number } {
  const perRow = Math.max(1, Math.floor((areaWidth + GAP) / (side + GAP)));
  return { left: (index % perRow) * (side + GAP), bottom: Math.floor(index / perRow) * (side + GAP) };
}
