// Real WebDAV servers over HTTPS on 127.0.0.1 for the sync suites: `rclone serve webdav` and
// Apache httpd with mod_dav, each with Basic authentication (user "planner") and a certificate
// signed by a certificate authority made for the run. A server can be killed at once and
// started again on the same port and folder, and its password changed, as an administrator
// would. Each logs a line per request it answers, which is how a test counts them.
import { type ChildProcess, execFileSync, spawn } from "node:child_process";
import { chmodSync, chownSync, closeSync, existsSync, mkdirSync, mkdtempSync, openSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";

import { freePort, waitFor } from "./processes";
import { makeCertificates } from "./releaseServer";

export type WebDavServerKind = "rclone" | "apache";

export interface WebDavServer {
  kind: WebDavServerKind;
  url: string;
  user: string;
  /** The certificate authority the program is to trust for this server. */
  caFile: string;
  /** The folder the server serves, as the test sees it. */
  served: string;
  /** Kills the server at once (SIGKILL), as a crash or a pulled cable would. */
  kill(): Promise<void>;
  /** Starts it again on the same port and folder. */
  restart(): Promise<void>;
  /** Kills the server and removes its folder. */
  close(): Promise<void>;
  /** From now on only this password is accepted (rclone takes it at its next start). */
  setPassword(password: string): void;
  /** Requests the server has answered so far, across restarts. */
  requests(): number;
}

export const WEBDAV_USER = "planner";
export const WEBDAV_PASSWORD = "correct horse";

// Kills the server and removes its folder as soon as this test process is gone, however it
// ended: a server left running would hold its port and folder for the runs after. Apache
// changes its user, which clears a parent-death signal, so a small watcher does it for every
// server alike; a server that ends while the test runs (killed by the test) ends the watcher.
function dieWithThisProcess(pid: number, root: string): void {
  const watcher = spawn(
    "sh",
    ["-c", 'while kill -0 "$1" 2>/dev/null && kill -0 "$2" 2>/dev/null; do sleep 1; done; kill -0 "$1" 2>/dev/null || { kill -9 "$2" 2>/dev/null; rm -rf "$3"; }',
      "watch", String(process.pid), String(pid), root],
    { detached: true, stdio: "ignore" },
  );
  watcher.unref();
}

async function listening(port: number): Promise<void> {
  await waitFor(`a server on port ${String(port)}`, async () => {
    try {
      // Plain HTTP to a TLS port gets an answer (400) once the server listens.
      await fetch(`http://127.0.0.1:${String(port)}/`);
      return true;
    } catch (error) {
      return String((error as { cause?: unknown }).cause).includes("ECONNREFUSED") ? undefined : true;
    }
  });
}

async function kill(child: ChildProcess | undefined): Promise<void> {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolve) => child.once("exit", resolve));
  child.kill("SIGKILL");
  await exited;
}

function apacheConfig(root: string, port: number, served: string): string {
  const modules = ["mpm_event", "authz_core", "authn_core", "auth_basic", "authn_file", "authz_user", "dav", "dav_fs", "ssl"];
  return [
    ...modules.map((module) => `LoadModule ${module}_module /usr/lib/apache2/modules/mod_${module}.so`),
    "ServerName 127.0.0.1",
    `Listen 127.0.0.1:${String(port)}`,
    `PidFile ${root}/httpd.pid`,
    `ErrorLog ${root}/error.log`,
    `CustomLog ${root}/requests.log "%m %U %>s"`,
    "User www-data",
    "Group www-data",
    `DavLockDB ${root}/lock/DavLock`,
    "SSLEngine on",
    `SSLCertificateFile ${root}/tls/server.pem`,
    `SSLCertificateKeyFile ${root}/tls/server.key`,
    `DocumentRoot ${served}`,
    `<Directory ${served}>`,
    "  Dav On",
    "  AuthType Basic",
    '  AuthName "nubo test"',
    `  AuthUserFile ${root}/htpasswd`,
    "  Require valid-user",
    "</Directory>",
    "",
  ].join("\n");
}

/**
 * Starts a server of the kind with its files in a new folder of its own. Apache runs its
 * requests as www-data, so that user can reach the folder and owns the served and lock folders.
 */
export async function startWebDav(kind: WebDavServerKind): Promise<WebDavServer> {
  const root = mkdtempSync(path.join(os.tmpdir(), `nubo-${kind}-`));
  chmodSync(root, 0o755);
  const tls = path.join(root, "tls");
  const served = path.join(root, "served");
  mkdirSync(tls, { recursive: true });
  mkdirSync(served, { recursive: true });
  const { caFile } = makeCertificates(tls);
  const port = await freePort();
  let password = WEBDAV_PASSWORD;
  const log = path.join(root, `${kind}.log`);

  if (kind === "apache") {
    const worker = Number(execFileSync("id", ["-u", "www-data"], { encoding: "utf8" }).trim());
    const group = Number(execFileSync("id", ["-g", "www-data"], { encoding: "utf8" }).trim());
    mkdirSync(path.join(root, "lock"));
    for (const owned of [served, path.join(root, "lock")]) chownSync(owned, worker, group);
    execFileSync("htpasswd", ["-cbB", path.join(root, "htpasswd"), WEBDAV_USER, password], { stdio: "ignore" });
    writeFileSync(path.join(root, "httpd.conf"), apacheConfig(root, port, served));
  }
  const commandLine = (): [string, string[]] =>
    kind === "apache"
      ? // -X: one process in the foreground, so killing it stops the whole server.
        ["apache2", ["-X", "-f", path.join(root, "httpd.conf")]]
      : ["rclone", ["serve", "webdav", served, "--addr", `127.0.0.1:${String(port)}`, "--cert", path.join(tls, "server.pem"),
        "--key", path.join(tls, "server.key"), "--user", WEBDAV_USER, "--pass", password, "--config", "/dev/null", "-v"]];

  let child: ChildProcess | undefined;
  const launch = async () => {
    const output = openSync(log, "a");
    const [program, args] = commandLine();
    child = spawn(program, args, { stdio: ["ignore", output, output] });
    closeSync(output);
    if (child.pid !== undefined) dieWithThisProcess(child.pid, root);
    await listening(port);
  };
  await launch();

  // Apache writes one line per request to its own log; rclone, at -v, one line to its output
  // ending "<METHOD> from 127.0.0.1:<port>".
  const requests = (): number => {
    const lines = kind === "apache" ? path.join(root, "requests.log") : log;
    if (!existsSync(lines)) return 0;
    const text = readFileSync(lines, "utf8");
    return kind === "apache" ? text.split("\n").filter(Boolean).length : (text.match(/ from 127\.0\.0\.1:\d+$/gm) ?? []).length;
  };

  return {
    kind,
    url: `https://127.0.0.1:${String(port)}/`,
    user: WEBDAV_USER,
    caFile,
    served,
    kill: () => kill(child),
    async close() {
      await kill(child);
      rmSync(root, { recursive: true, force: true });
    },
    restart: launch,
    requests,
    setPassword(next) {
      password = next;
      // Apache reads its password file at every request.
      if (kind === "apache") execFileSync("htpasswd", ["-bB", path.join(root, "htpasswd"), WEBDAV_USER, next], { stdio: "ignore" });
    },
  };
}
