import { describe, expect, it } from "vitest";

import { glideTiming, pixelStep } from "./pixelStep";

describe("pixelStep", () => {
  // A 30-minute run on a 300 px bar moves one device pixel every 6 s at scale 1, every 3 s at 2.
  const bar = (seconds: number, ratio: number) => pixelStep(seconds / 1800, 300, ratio);

  it.each([
    // [seconds, scale, CSS px drawn]
    [0, 1, 0],
    [5.9, 1, 0],
    [6, 1, 1],
    [11.9, 1, 1],
    [900, 1, 150],
    [1800, 1, 300],
    [2400, 1, 300],
    [0, 2, 0],
    [2.9, 2, 0],
    [3, 2, 0.5],
    [6, 2, 1],
    [7.5, 2, 1],
    [900, 2, 150],
    [1800, 2, 300],
  ])("a bar after %s s at scale %s is %s px", (seconds, ratio, drawn) => {
    expect(bar(seconds, ratio)).toBeCloseTo(drawn, 9);
  });

  it.each([1, 1.25, 2])("keeps one length through the ticks before the first step at scale %s", (ratio) => {
    const lengths = new Set<number>();
    for (let tenth = 0; tenth < 29; tenth += 1) lengths.add(bar(tenth / 10, ratio));
    expect([...lengths]).toEqual([0]);
  });

  it.each([
    // the pomodoro dial: 150 px high, a 25-minute work period draining
    [1, 1500, 150],
    [1, 1490, 149],
    [2, 1495, 149.5],
    [2, 1497, 149.5],
    [1, 0, 0],
  ])("a dial at scale %s with %s s of 1500 left is %s px high", (ratio, left, height) => {
    expect(pixelStep(left / 1500, 150, ratio)).toBeCloseTo(height, 9);
  });

  it.each([
    [-0.5, 0],
    [Number.NaN, 0],
    [1.5, 300],
  ])("draws a fraction of %s as %s px", (fraction, drawn) => {
    expect(pixelStep(fraction, 300, 1)).toBe(drawn);
  });

  it("treats an unknown scale as 1", () => {
    expect(pixelStep(0.5, 301, 0)).toBe(150);
  });
});

describe("glideTiming", () => {
  it.each([
    // [from CSS px, to CSS px, scale, steps]: one step per device pixel the edge crosses
    [0, 1, 1, 1],
    [149, 150, 1, 1],
    [150, 149.5, 2, 1],
    [0, 1, 2, 2],
    [0, 1, 1.25, 1],
    [120, 150, 1, 30],
    [0, 300, 2, 600],
    [10, 10, 1, 1],
    [0, 1, 0, 1],
  ])("glides from %s to %s px at scale %s in %s steps", (from, to, ratio, steps) => {
    expect(glideTiming(from, to, ratio)).toBe(`steps(${String(steps)}, jump-start)`);
  });
});
