import { afterEach } from "vitest";

// Node reads TZ afresh whenever it is assigned, so one test file can walk through several zones.
// Whatever zone the suite was started in comes back after each test.
const startZone = process.env.TZ;

export function restoreZoneAfterEach() {
  afterEach(() => {
    if (startZone === undefined) delete process.env.TZ;
    else process.env.TZ = startZone;
  });
}

export function inZone(zone: string) {
  process.env.TZ = zone;
}
