import type { SyncStore } from "../syncStore";
import { button } from "./look";

// Asked when the place the form named holds no sync yet: a new one starts there only on the
// user's word, so a mistyped address or the wrong folder never begins a second, empty sync.
export function NewSyncQuestion({ sync }: { sync: SyncStore }) {
  return (
    <div className="flex flex-wrap items-center gap-2" role="alertdialog" aria-label="新しい同期の確認">
      <span className="w-full">
        ここにはまだ同期がありません。
        <br />
        新しく始めますか？
      </span>
      <button type="button" className={button} autoFocus onClick={() => void sync.answerNewSync(true)}>
        新しく始める
      </button>
      <button type="button" className={button} onClick={() => void sync.answerNewSync(false)}>
        やめる
      </button>
    </div>
  );
}
