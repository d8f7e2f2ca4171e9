import { describe, expect, it } from "vitest";
import { EDGE_ZONE_PX, edgeScrollSpeed, MAX_EDGE_SPEED_PX } from "./edgeScroll";

// A scroller from y = 100 to y = 500.
const top = 100;
const bottom = 500;

describe("edge scroll speed while dragging", () => {
  it.each<{ name: string; y: number; speed: number }>([
    { name: "the middle does not scroll", y: 300, speed: 0 },
    { name: "just outside the top zone does not scroll", y: top + EDGE_ZONE_PX, speed: 0 },
    { name: "just inside the top zone creeps up", y: top + EDGE_ZONE_PX - 1, speed: -1 },
    { name: "halfway into the top zone", y: top + EDGE_ZONE_PX / 2, speed: -MAX_EDGE_SPEED_PX / 4 },
    { name: "at the top edge, full speed up", y: top, speed: -MAX_EDGE_SPEED_PX },
    { name: "above the scroller, still full speed up", y: top - 80, speed: -MAX_EDGE_SPEED_PX },
    { name: "just inside the bottom zone creeps down", y: bottom - EDGE_ZONE_PX + 1, speed: 1 },
    { name: "at the bottom edge, full speed down", y: bottom, speed: MAX_EDGE_SPEED_PX },
    { name: "below the scroller, still full speed down", y: bottom + 200, speed: MAX_EDGE_SPEED_PX },
  ])("$name", ({ y, speed }) => {
    expect(edgeScrollSpeed(y, top, bottom)).toBe(speed);
  });

  it("grows steadily toward either edge", () => {
    const downward = [bottom - 40, bottom - 30, bottom - 20, bottom - 10, bottom].map((y) => edgeScrollSpeed(y, top, bottom));
    const upward = [top + 40, top + 30, top + 20, top + 10, top].map((y) => -edgeScrollSpeed(y, top, bottom));
    for (const speeds of [downward, upward]) {
      expect(speeds.every((speed, i) => i === 0 || speed > (speeds[i - 1] ?? 0))).toBe(true);
    }
  });

  it("splits a short scroller between the two zones and never scrolls a flat one", () => {
    expect(edgeScrollSpeed(130, 100, 160)).toBe(0);
    expect(edgeScrollSpeed(101, 100, 160)).toBeLessThan(0);
    expect(edgeScrollSpeed(159, 100, 160)).toBeGreaterThan(0);
    expect(edgeScrollSpeed(100, 100, 100)).toBe(0);
  });
});
