import { invoke } from "../bridge/client";

// The desktop's file chooser, through the host: the page hands over what to save and learns
// where it went, but never names a path itself.

/** Asks where to save and writes the text there; answers the path, or null when cancelled. */
export function saveTextAs(suggestedName: string, content: string): Promise<string | null> {
  return invoke<string | null>("files", "saveAs", { suggestedName, content });
}

/**
 * Asks where to save and has the host write every run there as CSV in the words given; answers
 * the path, or null when cancelled.
 */
export function saveRunsCsvAs(
  suggestedName: string,
  texts: { header: readonly string[]; statusLabels: Readonly<Record<string, string>> },
): Promise<string | null> {
  return invoke<string | null>("files", "saveMadeAs", { suggestedName, kind: "runsCsv", ...texts });
}

/** Asks for a file and answers its text, or null when cancelled. */
export function openText(): Promise<{ path: string; content: string } | null> {
  return invoke<{ path: string; content: string } | null>("files", "openText", {});
}

/** Asks for a folder and answers its path, or null when cancelled. */
export function chooseFolder(): Promise<string | null> {
  return invoke<string | null>("files", "chooseFolder", {});
}
