import { describe, expect, it } from "vitest";

import { readFrontMatter } from "./frontMatter";
import { releaseNote } from "./releaseNote";
import { formatReleaseNoteDate } from "./releaseNoteDate";

describe("the front matter of a note", () => {
  it.each<[string, string, Record<string, string>, string]>([
    ["LF line ends", "---\nversion: 0.4.0\ndate: 2026-09-23\n---\n\n## 新機能\n", { version: "0.4.0", date: "2026-09-23" }, "\n## 新機能\n"],
    ["CR LF line ends", "---\r\nversion: 0.4.0\r\ndate: 2026-09-23\r\n---\r\n\r\nbody\r\n", { version: "0.4.0", date: "2026-09-23" }, "\r\nbody\r\n"],
    ["colons in values and white space around keys", "---\n  title :  a: b:c \nurl: https://x\n---\n", { title: "a: b:c", url: "https://x" }, ""],
    ["lines without a colon", "---\njust text\nversion:0.4.0\n\n---\nbody", { version: "0.4.0" }, "body"],
    ["an empty block", "---\n---\nbody", {}, "body"],
    ["a closing line that only begins with ---", "---\nversion: 1\n----\n---\nbody", { version: "1" }, "body"],
  ])("%s", (_, note, attributes, body) => {
    const read = readFrontMatter(note);
    expect(Object.fromEntries(read.attributes)).toEqual(attributes);
    expect(read.body).toBe(body);
  });

  it.each([
    ["no front matter", "## 新機能\n\nversion: 0.4.0\n"],
    ["a missing closing line", "---\nversion: 0.4.0\n\n## 新機能\n"],
    ["a closing line without a line end", "---\nversion: 0.4.0\n---"],
    ["an opening line with more on it", "--- \nversion: 0.4.0\n---\n"],
    ["an opening line that is not the first", "\n---\nversion: 0.4.0\n---\n"],
  ])("%s: no keys, the whole note is the body", (_, note) => {
    const read = readFrontMatter(note);
    expect(read.attributes.size).toBe(0);
    expect(read.body).toBe(note);
  });

  it("of this build's note names its version and date", () => {
    const read = readFrontMatter(releaseNote);
    expect(Object.fromEntries(read.attributes)).toEqual({ version: "0.4.0", date: "2026-09-23" });
    expect(releaseNote.split("\r\n")).toHaveLength(17);
    expect(releaseNote.replaceAll("\r\n", "")).not.toContain("\n");
    expect(read.body.startsWith("\r\n## 新機能\r\n")).toBe(true);
  });
});

describe("the date of a note", () => {
  it.each([
    ["2026-09-23", "2026年9月23日"],
    ["2026-12-01", "2026年12月1日"],
    ["2026-9", "2026-9"],
    ["2026-00-10", "2026-00-10"],
    ["2026-09-00", "2026-09-00"],
    ["2026-xx-10", "2026-xx-10"],
    ["9月23日", "9月23日"],
    ["", ""],
  ])("%s is shown as %s", (date, shown) => {
    expect(formatReleaseNoteDate(date)).toBe(shown);
  });
});
