import { execFileSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { chmodSync, copyFileSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import type { ServerResponse } from "node:http";
import https from "node:https";
import type { AddressInfo } from "node:net";
import path from "node:path";

import { buildDir } from "./environment";

// A release server of the test's own: HTTPS on 127.0.0.1 with a certificate from a test
// certificate authority, a key pair made by the release tool, and a release whose zip holds
// an installer script that writes down the arguments it was started with.

function run(program: string, args: string[], cwd: string): string {
  return execFileSync(program, args, { cwd, encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });
}

// A certificate authority and a server certificate for the address 127.0.0.1, made by openssl.
export function makeCertificates(folder: string): { caFile: string; key: Buffer; cert: Buffer } {
  const curve = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"];
  run("openssl", ["req", "-x509", ...curve, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Nubo test CA",
    "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign"], folder);
  run("openssl", ["req", ...curve, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"], folder);
  writeFileSync(path.join(folder, "server.ext"), "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
  run("openssl", ["x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
    "-out", "server.pem", "-days", "2", "-extfile", "server.ext"], folder);
  return { caFile: path.join(folder, "ca.pem"), key: readFileSync(path.join(folder, "server.key")), cert: readFileSync(path.join(folder, "server.pem")) };
}

export type ManifestAnswer = "manifest" | "204" | "404";
export type Release = "good" | "broken";

/** Files to publish instead of the zips, under one platform key. */
export interface PublishedFiles {
  platform: string;
  good: string;
  broken: string;
}

export interface ReleaseServer {
  /** Settings for nubo-automation that point it at this server. */
  appEnvironment: Record<string, string>;
  /** Where the installer script writes its arguments, one a line. */
  installerRecord: string;
  manifestAnswer: ManifestAnswer;
  /** While set, the manifest is answered only once this settles. */
  manifestGate: Promise<void> | null;
  /** Bytes sent per piece of the download, and the pause between pieces. */
  pace: { pieceBytes: number; pauseMs: number };
  /** While set, the download's last piece is sent only once this settles. */
  downloadGate: Promise<void> | null;
  /** Which release the manifest announces. */
  release: Release;
  /** Serve the working release with one byte changed after signing, or as signed. */
  tampered: boolean;
  /** How often the manifest was asked for. */
  manifestRequests: number;
  /** How often the release file was requested, and how often it was sent to its end. */
  downloads: number;
  sent: number;
  zipBytes: number;
  close(): Promise<void>;
}

const releaseVersion = "0.5.0";
const releaseNotes = "## 0.5.0\n\n- 新しいこと\n";

// `padding` random bytes travel beside the installer, stored uncompressed, so the download has
// a size worth watching. `files` publishes two files of the test's own (a package, a program)
// as the working and the broken release instead.
export async function startReleaseServer(
  folder: string,
  options: { padding?: number; files?: PublishedFiles } = {},
): Promise<ReleaseServer> {
  mkdirSync(folder, { recursive: true });
  const { caFile, key, cert } = makeCertificates(folder);
  const tool = path.join(buildDir(), "tools", "release", "nubo-release");
  run(tool, ["keygen", "--secret-key", "release.key", "--public-key", "release.pub"], folder);
  const pubkey = run(tool, ["pubkey", "--public-key", "release.pub"], folder).trim();

  const installerRecord = path.join(folder, "installer-args.txt");
  const files = path.join(folder, "files");
  mkdirSync(files);
  writeFileSync(
    path.join(files, "setup.exe"),
    `#!/bin/sh\nprintf '%s\\n' "$@" > '${installerRecord}.part'\nmv '${installerRecord}.part' '${installerRecord}'\n`,
  );
  chmodSync(path.join(files, "setup.exe"), 0o755);
  writeFileSync(path.join(files, "readme.txt"), "no installer in here\n");
  const padding = options.padding ? [path.join(files, "padding.bin")] : [];
  if (options.padding) writeFileSync(path.join(files, "padding.bin"), randomBytes(options.padding));
  // Two signed releases: a working one, and one whose zip holds no installer.
  const contents: Record<Release, string[]> = { good: [path.join(files, "setup.exe"), ...padding], broken: [path.join(files, "readme.txt")] };
  const zips = {} as Record<Release, Buffer>;
  const fileName = options.files ? path.basename(options.files.good) : "release.zip";
  for (const release of ["good", "broken"] as const) {
    mkdirSync(path.join(folder, release));
    const published = `${release}/${fileName}`;
    if (options.files) copyFileSync(options.files[release], path.join(folder, published));
    else run("zip", ["-q", "-j", "-0", published, ...contents[release]], folder);
    run(tool, ["sign", "--secret-key", "release.key", "--version", releaseVersion, published], folder);
    zips[release] = readFileSync(path.join(folder, published));
  }
  writeFileSync(path.join(folder, "notes.md"), releaseNotes);
  const tamperedZip = Buffer.from(zips.good);
  tamperedZip[tamperedZip.length - 30] = (tamperedZip[tamperedZip.length - 30] ?? 0) ^ 0xff;

  const manifests = {} as Record<Release, string>;
  const state = {
    manifestAnswer: "manifest" as ManifestAnswer,
    manifestGate: null as Promise<void> | null,
    release: "good" as Release,
    pace: { pieceBytes: 1 << 20, pauseMs: 0 },
    downloadGate: null,
    tampered: false,
    manifestRequests: 0,
    downloads: 0,
    sent: 0,
  };
  const server = https.createServer({ key, cert }, (request, response) => {
    if (request.url === "/releases/latest.json") {
      state.manifestRequests++;
      void Promise.resolve(state.manifestGate).then(() => {
        if (state.manifestAnswer === "manifest") response.writeHead(200, { "content-type": "application/json" }).end(manifests[state.release]);
        else response.writeHead(Number(state.manifestAnswer)).end();
      });
      return;
    }
    const [, release, name] = /^\/releases\/[^/]+\/(good|broken)\/([^/]+)$/.exec(request.url ?? "") ?? [];
    if (release && name === fileName) {
      state.downloads++;
      const body = release === "good" && state.tampered ? tamperedZip : zips[release as Release];
      response.writeHead(200, { "content-type": "application/zip", "content-length": String(body.length) });
      sendPaced(response, body, state, () => {
        state.sent++;
      });
      return;
    }
    response.writeHead(404).end();
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const origin = `https://127.0.0.1:${String((server.address() as AddressInfo).port)}`;
  for (const release of ["good", "broken"] as const) {
    run(tool, ["manifest", "--version", releaseVersion, "--notes", "notes.md", "--base-url", `${origin}/releases/${releaseVersion}/${release}`,
      "--output", `${release}/latest.json`, `${options.files?.platform ?? "linux-x86_64"}=${release}/${fileName}`], folder);
    manifests[release] = readFileSync(path.join(folder, release, "latest.json"), "utf8");
  }

  return Object.assign(state, {
    appEnvironment: {
      NUBO_TEST_UPDATE_ENDPOINT: `${origin}/releases/latest.json`,
      NUBO_TEST_UPDATE_PUBKEY: pubkey,
      NUBO_TEST_UPDATE_CA_FILE: caFile,
      // The release is a zip holding a Windows installer, which a build with a Windows
      // installer takes; a package or a lone executable would refuse it.
      NUBO_TEST_INSTALLER_KIND: "nsis",
      TMPDIR: folder,
    },
    installerRecord,
    zipBytes: zips.good.length,
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections();
        server.close(() => {
          resolve();
        });
      }),
  });
}

// The body in pieces with a pause between them; the last piece ends the response, since a
// client that has every announced byte may close the connection at once, and waits for the gate.
function sendPaced(
  response: ServerResponse,
  body: Buffer,
  { pace, downloadGate }: Pick<ReleaseServer, "pace" | "downloadGate">,
  done: () => void,
): void {
  let offset = 0;
  const next = () => {
    if (response.destroyed) return;
    const piece = body.subarray(offset, offset + pace.pieceBytes);
    offset += piece.length;
    if (offset >= body.length) {
      void (downloadGate ?? Promise.resolve()).then(() => {
        if (!response.destroyed) response.end(piece, done);
      });
      return;
    }
    response.write(piece);
    setTimeout(next, pace.pauseMs);
  };
  next();
}
