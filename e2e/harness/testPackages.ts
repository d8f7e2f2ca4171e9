import { execFileSync } from "node:child_process";
import { chmodSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";

import { buildDir } from "./environment";

// Newer versions of the program under test without building it again: a copy of the
// automation build with another version written into the slot that build reads its version
// from (the marker, the version, NUL padding up to the slot's end).
const versionMarker = Buffer.from("nubo-e2e-version-slot:");
const versionRoom = 64 - versionMarker.length - 1;

export function programOfVersion(file: string, version: string): string {
  if (version.length > versionRoom) throw new Error(`${version} does not fit the version slot`);
  const program = readFileSync(path.join(buildDir(), "nubo-automation"));
  const offset = program.indexOf(versionMarker);
  if (offset < 0 || program.indexOf(versionMarker, offset + 1) >= 0) throw new Error("the program has no single version slot");
  const text = offset + versionMarker.length;
  program.fill(0, text, text + versionRoom);
  Buffer.from(version).copy(program, text);
  mkdirSync(path.dirname(file), { recursive: true });
  writeFileSync(file, program);
  chmodSync(file, 0o755);
  return file;
}

// A Debian package "nubo" of that program at /usr/bin/nubo, made by dpkg-deb. `depends` names
// packages it needs, so that one needing a package no archive has is a package apt refuses.
export function nuboPackage(folder: string, version: string, options: { depends?: string } = {}): string {
  const tree = path.join(folder, `tree-${version}${options.depends ? "-broken" : ""}`);
  mkdirSync(path.join(tree, "DEBIAN"), { recursive: true });
  writeFileSync(
    path.join(tree, "DEBIAN", "control"),
    [
      "Package: nubo",
      `Version: ${version}`,
      "Architecture: amd64",
      "Maintainer: Nubo developers <nubo@example.org>",
      ...(options.depends ? [`Depends: ${options.depends}`] : []),
      "Description: Desktop day planner (end-to-end test build)",
      "",
    ].join("\n"),
  );
  programOfVersion(path.join(tree, "usr", "bin", "nubo"), version);
  const deb = path.join(folder, options.depends ? `broken-${version}` : `nubo_${version}_amd64.deb`);
  execFileSync("dpkg-deb", ["--root-owner-group", "-Zgzip", "-z1", "--build", tree, deb], { stdio: "ignore" });
  return deb;
}
