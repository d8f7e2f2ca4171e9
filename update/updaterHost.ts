import { type JsonValue, invoke, listen } from "../bridge/client";

// One progress event of a download, as the host sends it.
export type DownloadEvent =
  | { event: "Started"; data: { contentLength: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

// What the update check hands over when the server offers a newer version.
export interface UpdateHandle {
  version: string;
  currentVersion: string;
  date: string | null;
  body: string | null;
  rawJson: JsonValue;
  download: (onEvent: (event: DownloadEvent) => void) => Promise<void>;
  /** Starts the installer; the program ends, so on success this never settles. */
  install: () => Promise<void>;
}

/** A request to close the window, which the handler may hold back to install first. */
export interface CloseRequest {
  preventDefault(): void;
}

// The host operations the update flow relies on: the update check, and from the window its
// version, its close requests and its end.
export interface UpdaterHost {
  appVersion: () => Promise<string>;
  onCloseRequested: (handler: (event: CloseRequest) => Promise<void>) => Promise<unknown>;
  destroyWindow: () => Promise<void>;
  check: () => Promise<UpdateHandle | null>;
}

interface FoundUpdate {
  rid: number;
  version: string;
  currentVersion: string;
  date: string | null;
  body: string | null;
  rawJson: JsonValue;
}

let nextChannel = 0;

function handleFor(found: FoundUpdate): UpdateHandle {
  // The downloaded file stays in the host; its handle goes back with the installation.
  let fileRid: number | null = null;
  return {
    version: found.version,
    currentVersion: found.currentVersion,
    date: found.date,
    body: found.body,
    rawJson: found.rawJson,
    async download(onEvent) {
      const channel = `updater:download:${String(nextChannel++)}`;
      const unlisten = listen(channel, (payload) => {
        onEvent(payload as DownloadEvent);
      });
      try {
        ({ fileRid } = await invoke<{ fileRid: number }>("updater", "download", { rid: found.rid, onEvent: channel }));
      } finally {
        unlisten();
      }
    },
    async install() {
      if (fileRid === null) throw new Error("the update has not been downloaded");
      await invoke("updater", "install", { rid: found.rid, fileRid });
    },
  };
}

/** Asks the host's updater for a newer version. */
export async function checkForUpdate(): Promise<UpdateHandle | null> {
  const found = await invoke<FoundUpdate | null>("updater", "check");
  return found ? handleFor(found) : null;
}
