// A real Japanese input method for the test display: the IBus daemon with the Anthy engine,
// which GTK reaches through its IBus module. (Mozc's server does not run as root, which is how
// the suites run here.)
import { execFileSync } from "node:child_process";

import { testEnvironment } from "./environment";
import type { UserFolders } from "./folders";
import { start, stop, waitFor } from "./processes";

export interface InputMethod {
  /** The environment the program needs to use it. */
  env: Record<string, string>;
  stop(): Promise<void>;
}

export async function startJapaneseInputMethod(folders: UserFolders): Promise<InputMethod> {
  // The engine is a Python program for the system's Python, whatever else is first on the path.
  const env = { ...testEnvironment(folders), HOME: folders.root, PATH: `/usr/bin:${process.env.PATH ?? ""}` };
  const ibus = (...args: string[]) => execFileSync("ibus", args, { env, encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] });
  const daemon = start("ibus-daemon", ["--replace", "--panel=disable"], { env });
  const address = await waitFor("the IBus daemon with Anthy", () => {
    try {
      return ibus("list-engine").includes("anthy") ? ibus("address").trim() : undefined;
    } catch {
      return undefined;
    }
  });
  await waitFor("Anthy as the engine", () => {
    try {
      ibus("engine", "anthy");
    } catch {
      // answers a failure status even when the engine was set
    }
    return ibus("engine").trim() === "anthy" || undefined;
  });
  return {
    env: { GTK_IM_MODULE: "ibus", IBUS_ADDRESS: address, HOME: folders.root },
    stop: () => stop(daemon),
  };
}
