import { mkdirSync } from "node:fs";
import path from "node:path";

import { freePort, start, stop, waitFor } from "./processes";
import { makeCertificates } from "./releaseServer";

export interface WebDavServer {
  /** The connect request's fields for this server, without the passphrase. */
  place: { kind: "webdav"; location: string; user: string; password: string };
  /** What a program needs to trust the server's certificate. */
  env: Record<string, string>;
  /** Requests the server has answered so far. */
  requests: () => number;
  stop: () => Promise<void>;
}

/** `rclone serve webdav` over HTTPS on a folder under `scratch`, with a password. */
export async function startWebDavServer(scratch: string): Promise<WebDavServer> {
  const tls = path.join(scratch, "tls");
  const served = path.join(scratch, "served");
  mkdirSync(tls, { recursive: true });
  mkdirSync(served, { recursive: true });
  const { caFile } = makeCertificates(tls);
  const port = await freePort();
  // At -v it logs one line per request: "<path>: <METHOD> from <address>".
  const server = start("rclone", ["serve", "webdav", served, "--addr", `127.0.0.1:${String(port)}`, "--cert", path.join(tls, "server.pem"),
    "--key", path.join(tls, "server.key"), "--user", "planner", "--pass", "correct horse", "--config", "/dev/null", "-v"]);
  let requests = 0;
  let partial = "";
  server.stderr?.on("data", (chunk: Buffer) => {
    const lines = (partial + chunk.toString()).split("\n");
    partial = lines.pop() ?? "";
    requests += lines.filter((line) => / from 127\.0\.0\.1:\d+$/.test(line)).length;
  });
  await waitFor("rclone", async () => {
    try {
      // Plain HTTP to its TLS port gets an answer (400) once it listens.
      await fetch(`http://127.0.0.1:${String(port)}/`);
      return true;
    } catch (error) {
      return String((error as { cause?: unknown }).cause).includes("ECONNREFUSED") ? undefined : true;
    }
  });
  return {
    place: { kind: "webdav", location: `https://127.0.0.1:${String(port)}/`, user: "planner", password: "correct horse" },
    env: { NUBO_TEST_UPDATE_CA_FILE: caFile },
    requests: () => requests,
    stop: () => stop(server),
  };
}
