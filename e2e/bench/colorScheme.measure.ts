import { it } from "vitest";

import { launchApp } from "../harness/app";
import { startPortalSettings } from "../harness/portal";
import { waitFor } from "../harness/processes";
import { median } from "../harness/processStats";
import { type Rgb, sameColour, watchPixel } from "../harness/screenPixel";

const switches = 10;
// The main view's surface in the light and the dark look, at a point of the empty task list.
const surfaces: Record<1 | 2, Rgb> = { 1: [9, 33, 42], 2: [229, 231, 235] };
const point = [300, 500] as const;

// From the desktop portal's change signal to the screen: when the first frame of the switch is
// shown, and when the surface has reached its new colour (after the 150 ms fade).
it("prints the time from a desktop light/dark change to the switched look", async () => {
  const portal = await startPortalSettings(2);
  const screen = await watchPixel(...point);
  const app = await launchApp();
  try {
    const firstChange: number[] = [];
    const settled: number[] = [];
    for (let run = 0; run < switches; run++) {
      const scheme = run % 2 === 0 ? 1 : 2;
      const emittedAt = await portal.setColorScheme(scheme);
      const reached = await waitFor("the switched look", () =>
        screen.changes().find(({ atMs, colour }) => atMs > emittedAt && sameColour(colour, surfaces[scheme])),
      );
      firstChange.push((screen.changes().find(({ atMs }) => atMs > emittedAt)?.atMs ?? 0) - emittedAt);
      settled.push(reached.atMs - emittedAt);
      await app.driver.sleep(300);
    }
    console.log(`desktop colour scheme change to the screen, ${String(switches)} alternating switches (ms)`);
    console.table(
      [
        ["first changed frame", firstChange],
        ["new colour reached", settled],
      ].map(([figure, values]) => ({
        figure,
        median: median(values as number[]).toFixed(0),
        max: Math.max(...(values as number[])).toFixed(0),
      })),
    );
  } finally {
    await app.quit();
    await screen.close();
    await portal.close();
  }
});
