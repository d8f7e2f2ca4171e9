import { execFileSync, spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, readdirSync, readlinkSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";

import { describe, expect, it } from "vitest";

import { sendCloseRequest } from "./harness/display";
import { buildDir, testEnvironment } from "./harness/environment";
import { newUserFolders, removeFolders } from "./harness/folders";
import { waitFor } from "./harness/processes";

// The Debian package as a user meets it: installed with dpkg, started from its desktop entry
// the way a desktop's launcher starts it, and removed again. Installing into /usr needs root,
// which CI has; elsewhere the suite is skipped.
const isRoot = process.getuid?.() === 0;

const installed = {
  program: "/usr/bin/nubo",
  desktopEntry: "/usr/share/applications/nubo.desktop",
  iconFolder: "/usr/share/icons/hicolor",
  metainfoFolder: "/usr/share/metainfo",
};

function run(command: string, args: string[], env: NodeJS.ProcessEnv = process.env): string {
  return execFileSync(command, args, { env, encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });
}

function isPackageInstalled(): boolean {
  return spawnSync("dpkg-query", ["-W", "-f=${Status}", "nubo"], { encoding: "utf8" }).stdout.includes("install ok installed");
}

// Packs the build under test with its CPack settings, as `tools/dev package` does.
function buildPackage(): string {
  const work = mkdtempSync(path.join(os.tmpdir(), "nubo-cpack-"));
  try {
    run("cpack", ["--config", path.join(buildDir(), "CPackConfig.cmake"), "-B", work]);
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
  const folder = path.join(buildDir(), "packages");
  const debs = readdirSync(folder).filter((name) => name.endsWith(".deb"));
  expect(debs).toHaveLength(1);
  return path.join(folder, debs[0] ?? "");
}

function desktopEntryValue(text: string, key: string): string | undefined {
  return text.split("\n").find((line) => line.startsWith(`${key}=`))?.slice(key.length + 1);
}

// Width and height from a PNG's header chunk.
function pngSize(file: string): { width: number; height: number } {
  const bytes = readFileSync(file);
  expect(bytes.subarray(1, 4).toString("latin1")).toBe("PNG");
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

describe.runIf(isRoot)("the Debian package", () => {
  it("installs with dpkg, starts from its desktop entry with its window and icon, and removes cleanly", async () => {
    expect(isPackageInstalled(), "a nubo package is already installed on this machine").toBe(false);
    const deb = buildPackage();
    const folders = newUserFolders();
    const env = testEnvironment(folders);
    let pid = 0;
    try {
      run("dpkg", ["-i", deb]);
      expect(isPackageInstalled()).toBe(true);
      expect(existsSync(installed.program)).toBe(true);
      expect(readdirSync(installed.metainfoFolder).some((name) => name.endsWith(".metainfo.xml"))).toBe(true);

      const entry = readFileSync(installed.desktopEntry, "utf8");
      const iconName = desktopEntryValue(entry, "Icon");
      const windowClass = desktopEntryValue(entry, "StartupWMClass");
      expect(iconName).toBe("nubo");
      for (const size of [16, 24, 32, 48, 64, 256]) {
        expect(pngSize(path.join(installed.iconFolder, `${size}x${size}`, "apps", `${iconName}.png`))).toEqual({ width: size, height: size });
      }

      // The launcher resolves Exec= through PATH, as a desktop does, and returns at once; the
      // program must not inherit a pipe the test would wait on.
      execFileSync("gio", ["launch", installed.desktopEntry], { env, stdio: "ignore" });
      const window = await waitFor(
        "the installed program's window",
        () => spawnSync("xdotool", ["search", "--onlyvisible", "--name", "^Nubo$"], { env, encoding: "utf8" }).stdout.trim() || undefined,
        30_000,
      );
      expect(window.split("\n")).toHaveLength(1);
      pid = Number(run("xdotool", ["getwindowpid", window], env).trim());
      expect(readlinkSync(`/proc/${pid}/exe`)).toBe(installed.program);

      // A desktop finds the window's icon through the entry whose StartupWMClass names the
      // window's class, then the entry's Icon= in the hicolor theme checked above.
      const wmClass = run("xprop", ["-id", window, "WM_CLASS"], env);
      expect(wmClass).toMatch(new RegExp(`"${windowClass}"`));

      sendCloseRequest(pid);
      await waitFor("the installed program to end", () => !existsSync(`/proc/${pid}`) || undefined, 15_000);
      pid = 0;
    } finally {
      if (pid) process.kill(pid, "SIGKILL");
      if (isPackageInstalled()) run("dpkg", ["-r", "nubo"]);
      removeFolders(folders);
    }
    expect(isPackageInstalled()).toBe(false);
    for (const file of [installed.program, installed.desktopEntry, path.join(installed.iconFolder, "48x48/apps/nubo.png")]) {
      expect(existsSync(file), file).toBe(false);
    }
  });
});
