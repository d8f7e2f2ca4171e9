import { type KeyboardEvent, useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";

import type { TaskStore } from "../taskStore";
import { BulletMark } from "../view/Bullet";
import { goToTask } from "../view/caretToTask";
import type { FocusTask } from "../view/focusTask";
import { keyName } from "../view/keyName";
import { rememberFocus } from "../view/rememberFocus";
import { findInTitle } from "./foldText";
import { OPEN_SEARCH_KEY, searchFieldCommand } from "./searchKeys";
import { createTaskSearch } from "./searchTasks";

// More results than fit the panel only slow every keystroke; the count tells how many there are.
const SHOWN_RESULTS = 50;
// The panel is at most this share of the window's height (its max-h below), and a result is at
// least this tall (one line of title and its padding): the first results drawn fill the panel,
// and the rest wait until the panel is scrolled or the arrows walk past them.
const PANEL_HEIGHT_SHARE = 0.6;
const MIN_RESULT_PX = 28;
const firstDrawnResults = () => Math.ceil((window.innerHeight * PANEL_HEIGHT_SHARE) / MIN_RESULT_PX) + 1;
// WebKit reports the Enter that confirms an input method's candidate with keyCode 229.
const COMPOSITION_KEY_CODE = 229;

const resultId = (taskId: string) => `search-result-${taskId}`;

// The title with the match marked.
function MarkedTitle({ title, query }: { title: string; query: string }) {
  const range = findInTitle(title, query);
  if (range === undefined) return <>{title}</>;
  return (
    <>
      {title.slice(0, range.start)}
      <mark className="rounded-sm bg-not-done-lighten/70 text-inherit dark:bg-not-done-lighten/80 dark:text-gray-900">{title.slice(range.start, range.end)}</mark>
      {title.slice(range.end)}
    </>
  );
}

interface TaskSearchProps {
  store: Pick<TaskStore, "getState" | "subscribe" | "reveal">;
  focusTask: FocusTask;
}

/**
 * The search field above the list, opened with Ctrl+F from a title or anywhere in the main view.
 * Results follow each keystroke, over every task; Enter or a click goes to the chosen one,
 * Escape closes and gives the focus back to where it was.
 */
export function TaskSearch({ store, focusTask }: TaskSearchProps) {
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState("");
  const [active, setActive] = useState(0);
  const [drawAll, setDrawAll] = useState(false);
  const restoreFocus = useRef<() => void>(() => undefined);
  const field = useRef<HTMLInputElement>(null);
  const composing = useRef(false);
  const search = useMemo(createTaskSearch, []);
  const taskList = useSyncExternalStore(store.subscribe, () => store.getState().taskList);
  const found = useMemo(() => (open ? search.search(taskList, query, SHOWN_RESULTS) : { results: [], total: 0 }), [open, search, taskList, query]);
  // Once the field is on screen, and before the first keystroke.
  useEffect(() => {
    if (open) search.prepare(taskList);
  }, [open, search, taskList]);

  useEffect(() => {
    const onKeyDown = (event: globalThis.KeyboardEvent) => {
      if (keyName(event) !== OPEN_SEARCH_KEY || event.defaultPrevented) return;
      // A dialog holds the keyboard while it is open.
      if (event.target instanceof Element && event.target.closest("[role=dialog]") !== null) return;
      event.preventDefault();
      if (field.current === null) restoreFocus.current = rememberFocus(document);
      setOpen(true);
      field.current?.select();
    };
    document.addEventListener("keydown", onKeyDown);
    return () => {
      document.removeEventListener("keydown", onKeyDown);
    };
  }, []);

  const activeResult = found.results[active];
  // The chosen result stays in view while the arrows walk a list longer than the panel.
  useEffect(() => {
    if (activeResult !== undefined) document.getElementById(resultId(activeResult.task.id))?.scrollIntoView({ block: "nearest" });
  }, [activeResult]);

  if (!open) return null;

  const close = () => {
    setOpen(false);
    setQuery("");
    setActive(0);
    setDrawAll(false);
  };
  const go = (index: number) => {
    const result = found.results[index];
    if (result === undefined) return;
    close();
    const offset = findInTitle(result.task.title, query)?.start ?? 0;
    goToTask(store, { taskId: result.task.id, offset }, focusTask, (run) => requestAnimationFrame(run));
  };
  const last = found.results.length - 1;
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    // eslint-disable-next-line @typescript-eslint/no-deprecated -- the only mark of a confirming Enter (above)
    if (composing.current || event.nativeEvent.isComposing || event.keyCode === COMPOSITION_KEY_CODE) return;
    const command = searchFieldCommand(event);
    if (command === undefined) return;
    event.preventDefault();
    if (command === "next") setActive(Math.min(active + 1, last));
    else if (command === "previous") setActive(Math.max(active - 1, 0));
    else if (command === "go") go(active);
    else {
      close();
      restoreFocus.current();
    }
  };
  const blank = query.trim() === "";
  const drawn = drawAll ? found.results : found.results.slice(0, Math.max(firstDrawnResults(), active + 1));

  return (
    <div
      className="relative shrink-0"
      onBlur={(event) => {
        // Leaving the search for somewhere else in the window closes it where the focus went;
        // leaving the window for another program keeps it for the return.
        if (!event.currentTarget.contains(event.relatedTarget) && document.hasFocus()) close();
      }}
    >
      <input
        ref={field}
        type="text"
        role="combobox"
        aria-label="タスクを検索"
        aria-expanded={!blank}
        aria-controls="task-search-results"
        aria-activedescendant={activeResult === undefined ? undefined : resultId(activeResult.task.id)}
        placeholder="タスクを検索"
        autoFocus
        value={query}
        onChange={(event) => {
          setQuery(event.target.value);
          setActive(0);
          setDrawAll(false);
        }}
        onCompositionStart={() => {
          composing.current = true;
        }}
        onCompositionEnd={() => {
          composing.current = false;
        }}
        onKeyDown={onKeyDown}
        className="w-full rounded-lg bg-gray-50 px-3 py-1.5 text-sm shadow-inner transition-colors placeholder:text-gray-400 focus-visible:outline-2 focus-visible:outline-task-timer dark:bg-gray-800 dark:placeholder:text-gray-500"
      />
      {!blank && (
        <div
          className="absolute inset-x-0 top-full z-20 mt-1 max-h-[60vh] overflow-x-hidden overflow-y-auto rounded-lg bg-gray-50 py-1 shadow-lg transition-colors scrollbar-slim dark:bg-gray-800"
          // The press would take the focus from the field and close the search before the click.
          onMouseDown={(event) => {
            event.preventDefault();
          }}
          onScroll={() => {
            setDrawAll(true);
          }}
        >
          {found.total === 0 ? (
            <p className="px-3 py-2 text-sm text-gray-500 dark:text-gray-400">一致するタスクはありません</p>
          ) : (
            <ul id="task-search-results" role="listbox" aria-label="検索結果">
              {drawn.map((result, index) => (
                <li
                  key={result.task.id}
                  id={resultId(result.task.id)}
                  role="option"
                  aria-selected={index === active}
                  className={`flex cursor-pointer items-start gap-1 px-3 py-1 ${
                    index === active ? "bg-task-timer-lighten/25 ring-2 ring-task-timer ring-inset dark:bg-task-timer/30" : "hover:bg-gray-200 dark:hover:bg-gray-700"
                  }`}
                  onClick={() => {
                    go(index);
                  }}
                >
                  <span className="mt-0.5 flex size-5 shrink-0 items-center justify-center">
                    <BulletMark done={result.task.done} />
                  </span>
                  <div className="min-w-0 flex-1">
                    <div className="wrap-anywhere">
                      <MarkedTitle title={result.task.title} query={query} />
                    </div>
                    {result.path.length > 0 && (
                      <div className="truncate text-xs text-gray-500 dark:text-gray-400">{result.path.join(" › ")}</div>
                    )}
                  </div>
                </li>
              ))}
            </ul>
          )}
          {found.total > found.results.length && (
            <p className="px-3 py-1 text-xs text-gray-500 dark:text-gray-400">ほか {found.total - found.results.length} 件</p>
          )}
        </div>
      )}
    </div>
  );
}
