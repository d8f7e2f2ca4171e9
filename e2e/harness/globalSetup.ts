import { existsSync } from "node:fs";
import path from "node:path";

import type { TestProject } from "vitest/node";

import { freeDisplay, start, stop, waitFor } from "./processes";

declare module "vitest" {
  export interface ProvidedContext {
    display: string;
    build: string;
  }
}

// One X server for the whole run, with -noreset so that the last client leaving (a closed
// program) does not reset it between tests.
export default async function setup(project: TestProject): Promise<() => Promise<void>> {
  const build = process.env.NUBO_BUILD_DIR ?? path.resolve("build");
  for (const binary of ["nubo-automation", "nubo-send-close-request"]) {
    if (!existsSync(path.join(build, binary))) throw new Error(`${binary} is missing in ${build}: build first (tools/dev test)`);
  }
  if (!process.env.DBUS_SESSION_BUS_ADDRESS) throw new Error("run the end-to-end suites inside dbus-run-session");
  const display = freeDisplay();
  const xvfb = start("Xvfb", [`:${display}`, "-noreset", "-nolisten", "tcp", "-screen", "0", "1280x800x24"]);
  await waitFor("Xvfb", () => existsSync(`/tmp/.X11-unix/X${display}`) || undefined);
  project.provide("display", `:${display}`);
  project.provide("build", build);
  return async () => {
    await stop(xvfb);
  };
}
