import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";

import type { UserFolders } from "./folders";

// A stand-in for the user's browser, mail and phone programs: a desktop entry registered as
// their default handler that writes down every address it is asked to open.
export function installFakeLinkHandler(folders: UserFolders): { opened(): string[] } {
  const record = path.join(folders.root, "opened.txt");
  const script = path.join(folders.root, "fake-handler.sh");
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> "${record}"\n`, { mode: 0o755 });
  const applications = path.join(folders.data, "applications");
  mkdirSync(applications, { recursive: true });
  writeFileSync(
    path.join(applications, "nubo-test-handler.desktop"),
    [
      "[Desktop Entry]",
      "Type=Application",
      "Name=Test handler",
      `Exec=${script} %u`,
      "MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;x-scheme-handler/tel;",
      "NoDisplay=true",
      "",
    ].join("\n"),
  );
  writeFileSync(
    path.join(folders.config, "mimeapps.list"),
    ["[Default Applications]", ...["http", "https", "mailto", "tel"].map((s) => `x-scheme-handler/${s}=nubo-test-handler.desktop`), ""].join("\n"),
  );
  return {
    opened: () => {
      try {
        return readFileSync(record, "utf8").split("\n").filter(Boolean);
      } catch {
        return [];
      }
    },
  };
}
