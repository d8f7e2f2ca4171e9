import { useMemo } from "react";

import { readFrontMatter } from "./frontMatter";
import { renderMarkdown } from "./markdown";
import { releaseNote } from "./releaseNote";
import { formatReleaseNoteDate } from "./releaseNoteDate";

// How each Markdown element of the note is drawn; the page's base styles reset them all.
const noteElements = [
  "[&_h1]:mt-4 [&_h1]:mb-2 [&_h1]:text-[20px] [&_h1]:font-bold",
  "[&_h2]:mt-2 [&_h2]:mb-1 [&_h2]:text-[16px] [&_h2]:font-bold",
  "[&_h3]:mt-2 [&_h3]:text-[14px] [&_h3]:font-bold",
  "[&_p]:text-[14px]",
  "[&_a]:text-[14px] [&_a]:text-blue-600",
  "[&_hr]:my-4 [&_hr]:opacity-40",
  "[&_ul]:my-2 [&_ul]:list-disc [&_ul]:pl-5",
  "[&_ol]:mt-2 [&_ol]:list-decimal [&_ol]:pl-5",
  "[&_li]:text-[14px]",
].join(" ");

// What is new in the running version: a heading row with its version and date, then the note
// itself without its front matter.
export function ReleaseNotes({ note = releaseNote }: { note?: string }) {
  const { attributes, body } = useMemo(() => readFrontMatter(note), [note]);
  const html = useMemo(() => renderMarkdown(body), [body]);
  const version = attributes.get("version");
  const date = attributes.get("date");
  return (
    <div>
      <div className="mb-2 flex items-baseline gap-2">
        <h2 className="text-base font-semibold">更新内容</h2>
        {version !== undefined && <span className="text-base font-semibold">v{version}</span>}
        {date !== undefined && <span className="text-xs text-gray-500 dark:text-gray-400">{formatReleaseNoteDate(date)}</span>}
      </div>
      <div className={noteElements} dangerouslySetInnerHTML={{ __html: html }} />
    </div>
  );
}
