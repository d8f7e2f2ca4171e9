// The block of "key: value" lines between two lines "---" at the very start of a note.
export interface FrontMatter {
  attributes: ReadonlyMap<string, string>;
  /** The note without its front matter. */
  body: string;
}

const OPENING_LINE = /^---\r?\n/;

export function readFrontMatter(note: string): FrontMatter {
  const opening = OPENING_LINE.exec(note);
  if (!opening) return { attributes: new Map(), body: note };
  const blockStart = opening[0].length;
  // The closing line is the first later line that is exactly "---" and has a line end.
  for (let lineStart = blockStart; ; ) {
    const lineEnd = note.indexOf("\n", lineStart);
    if (lineEnd < 0) return { attributes: new Map(), body: note };
    const line = note.slice(lineStart, lineEnd);
    if (line === "---" || line === "---\r") {
      return { attributes: readAttributes(note.slice(blockStart, lineStart)), body: note.slice(lineEnd + 1) };
    }
    lineStart = lineEnd + 1;
  }
}

// Only lines with a colon count: the key before the first colon, the value after it.
function readAttributes(block: string): Map<string, string> {
  const attributes = new Map<string, string>();
  for (const line of block.split("\n")) {
    const colon = line.indexOf(":");
    if (colon < 0) continue;
    attributes.set(line.slice(0, colon).trim(), line.slice(colon + 1).trim());
  }
  return attributes;
}
