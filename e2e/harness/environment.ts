// What the whole run shares, set up once by the global setup: the build under test and the X
// display every program of the tests draws on.
import { inject } from "vitest";

import type { UserFolders } from "./folders";

export function buildDir(): string {
  return inject("build");
}

/** The tests' own environment with the test display, for the X tools and services they start. */
export function displayEnvironment(): NodeJS.ProcessEnv {
  return { ...process.env, DISPLAY: inject("display") };
}

/** The environment of a program that keeps everything it writes in the folders. */
export function testEnvironment(folders: UserFolders, extra: Record<string, string> = {}): NodeJS.ProcessEnv {
  return {
    ...displayEnvironment(),
    XDG_CONFIG_HOME: folders.config,
    XDG_DATA_HOME: folders.data,
    XDG_CACHE_HOME: folders.cache,
    XDG_RUNTIME_DIR: folders.runtime,
    ...extra,
  };
}
