// The keyboard guide's contents, built from the key maps themselves: every bound key is listed
// under the words below, so a key bound without words here, or words left for a key no longer
// bound, is caught by the guide's test instead of showing a guide that disagrees with the keys.
import { OPEN_SEARCH_KEY, SEARCH_FIELD_KEYS } from "../search/searchKeys";
import { TITLE_KEYS } from "../view/titleKeys";
import { UNDO_KEYS } from "../view/undoKeys";
import { CLOSE_GUIDE_KEY, GUIDE_KEYS } from "./guideKeys";

/** What a key does, and when only in part of a title. */
export interface KeyWords {
  label: string;
  when?: string;
}

/** One line of the guide: keys that do the same thing, and what they do. */
export interface GuideLine extends KeyWords {
  keys: string[];
}

export interface GuideSection {
  heading: string;
  lines: GuideLine[];
}

/** A key map as the guide reads it: its key names in the map's order, and the section of each. */
export interface GuideSource {
  bound: readonly string[];
  words: Readonly<Record<string, KeyWords & { heading: string }>>;
}

const EDIT = "編集";
const CARET = "カーソル移動";
const TIMER = "タイマー";
const UNDO = "元に戻す";
const SEARCH = "検索";
const ZOOM = "ズーム";
const GUIDE = "キーボード操作";

export const TITLE_WORDS: GuideSource["words"] = {
  Enter: { heading: EDIT, label: "行を分ける・行を追加" },
  "Ctrl+Enter": { heading: TIMER, label: "タスクタイマーを開始" },
  "Alt+Enter": { heading: EDIT, label: "完了を切り替え" },
  Backspace: { heading: EDIT, label: "上の行とつなげる", when: "行頭で" },
  Delete: { heading: EDIT, label: "下の行とつなげる", when: "行末で" },
  "Shift+Delete": { heading: EDIT, label: "行を削除" },
  Tab: { heading: EDIT, label: "一段下げる" },
  "Shift+Tab": { heading: EDIT, label: "一段上げる" },
  ArrowUp: { heading: CARET, label: "上の行へ" },
  ArrowDown: { heading: CARET, label: "下の行へ" },
  "Alt+ArrowUp": { heading: EDIT, label: "行を上へ移動" },
  "Alt+ArrowDown": { heading: EDIT, label: "行を下へ移動" },
  "Alt+Shift+ArrowUp": { heading: EDIT, label: "行を上にコピー" },
  "Alt+Shift+ArrowDown": { heading: EDIT, label: "行を下にコピー" },
  ArrowLeft: { heading: CARET, label: "上の行の末尾へ", when: "行頭で" },
  ArrowRight: { heading: CARET, label: "下の行の先頭へ", when: "行末で" },
  "Ctrl+T": { heading: EDIT, label: "today を切り替え" },
  "Alt+ArrowRight": { heading: ZOOM, label: "このタスクにズームイン" },
  "Alt+ArrowLeft": { heading: ZOOM, label: "一つ上へズームアウト" },
};

const UNDO_WORDS: Readonly<Record<string, string>> = { undo: "元に戻す", redo: "やり直す" };

const SEARCH_WORDS: Readonly<Record<string, string>> = {
  next: "次の結果",
  previous: "前の結果",
  go: "タスクへ移動",
  close: "検索を閉じる",
};

const fromMap = <T extends string>(map: Readonly<Record<string, T>>, heading: string, words: Readonly<Record<T, string>>): GuideSource => ({
  bound: Object.keys(map),
  words: Object.fromEntries(Object.entries(map).map(([key, what]) => [key, { heading, label: words[what] }])),
});

/** Every key map the main view binds, in the order the guide shows them. */
export const GUIDE_SOURCES: readonly GuideSource[] = [
  { bound: Object.keys(TITLE_KEYS), words: TITLE_WORDS },
  fromMap(UNDO_KEYS, UNDO, UNDO_WORDS),
  { bound: [OPEN_SEARCH_KEY], words: { [OPEN_SEARCH_KEY]: { heading: SEARCH, label: "検索を開く" } } },
  fromMap(SEARCH_FIELD_KEYS, SEARCH, SEARCH_WORDS),
  { bound: GUIDE_KEYS, words: Object.fromEntries(GUIDE_KEYS.map((key) => [key, { heading: GUIDE, label: "この一覧を開く" }])) },
  { bound: [CLOSE_GUIDE_KEY], words: { [CLOSE_GUIDE_KEY]: { heading: GUIDE, label: "この一覧を閉じる" } } },
];

const SECTION_ORDER = [EDIT, CARET, TIMER, UNDO, SEARCH, ZOOM, GUIDE];

/** The guide's sections; keys of one section with the same words share a line. */
export function keyGuide(sources: readonly GuideSource[] = GUIDE_SOURCES): GuideSection[] {
  const sections = new Map<string, GuideLine[]>(SECTION_ORDER.map((heading) => [heading, []]));
  for (const { bound, words } of sources) {
    for (const key of bound) {
      const described = words[key];
      if (described === undefined) throw new Error(`the keyboard guide has no words for ${key}`);
      const { heading, label, when } = described;
      const lines = sections.get(heading) ?? [];
      sections.set(heading, lines);
      const same = lines.find((line) => line.label === label && line.when === when);
      if (same === undefined) lines.push({ keys: [key], label, ...(when === undefined ? {} : { when }) });
      else same.keys.push(key);
    }
  }
  return [...sections].filter(([, lines]) => lines.length > 0).map(([heading, lines]) => ({ heading, lines }));
}

const KEY_CAPS: Readonly<Record<string, string>> = {
  ArrowUp: "↑",
  ArrowDown: "↓",
  ArrowLeft: "←",
  ArrowRight: "→",
  Escape: "Esc",
};

/** A key name as the keys to press, one cap each: "Alt+ArrowUp" is Alt and ↑. */
export const keyCaps = (key: string): string[] => key.split(/\+(?=.)/).map((part) => KEY_CAPS[part] ?? part);
