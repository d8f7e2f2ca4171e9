import { type ReactNode, type SyntheticEvent, useId, useState } from "react";

import type { SyncKind } from "../syncHost";
import type { SyncBusy, SyncStore } from "../syncStore";
import { alertText, button, field, focusRing, quiet } from "./look";

// What the form checks before it asks the host; the host checks the rest (reaching the place,
// the password, the passphrase of an existing account).
function formProblem(kind: SyncKind, location: string, passphrase: string, again: string): string | null {
  if (kind === "webdav" && !location.startsWith("https://")) return "https:// で始まるアドレスを入力してください。";
  if (kind === "folder" && location === "") return "フォルダーを選んでください。";
  if (passphrase === "") return "パスフレーズを入力してください。";
  if (passphrase !== again) return "パスフレーズが一致しません。";
  return null;
}

function Field({ label, children }: { label: string; children: (id: string) => ReactNode }) {
  const id = useId();
  return (
    <div className="flex flex-col gap-1">
      <label htmlFor={id} className="text-sm">
        {label}
      </label>
      {children(id)}
    </div>
  );
}

// Sets this device up: a WebDAV server or a shared folder, and the passphrase that encrypts
// everything there. The passphrase is asked twice: on a new account a typo would lock the user
// out of it, and on an existing one the host refuses a wrong one anyway.
export function ConnectForm({ sync, busy }: { sync: SyncStore; busy: SyncBusy }) {
  const [kind, setKind] = useState<SyncKind>("webdav");
  const [address, setAddress] = useState("");
  const [folder, setFolder] = useState("");
  const [user, setUser] = useState("");
  const [password, setPassword] = useState("");
  const [passphrase, setPassphrase] = useState("");
  const [again, setAgain] = useState("");
  const [problem, setProblem] = useState<string | null>(null);
  const location = kind === "webdav" ? address.trim() : folder;
  // The question about a place with no sync yet is about the place as it was sent: once the
  // form changes, it no longer names what the user sees.
  const formChanged = () => {
    if (sync.getState().newSyncAsked !== null) void sync.answerNewSync(false);
  };

  function submit(event: SyntheticEvent) {
    event.preventDefault();
    const found = formProblem(kind, location, passphrase, again);
    setProblem(found);
    if (found !== null) return;
    void sync.connect(
      kind === "webdav" ? { kind, location, user: user.trim(), password, passphrase } : { kind, location, passphrase },
    );
  }

  return (
    <form className="flex flex-col gap-3 text-sm" onSubmit={submit} onChange={formChanged} aria-label="同期の設定" noValidate>
      <div role="radiogroup" aria-label="同期先" className="flex gap-2">
        {(
          [
            ["webdav", "WebDAV サーバー"],
            ["folder", "フォルダー"],
          ] as const
        ).map(([value, label]) => (
          <label
            key={value}
            className="flex flex-1 cursor-pointer items-center gap-1.5 rounded-lg bg-gray-100 px-2 py-1 dark:bg-gray-900"
          >
            <input
              type="radio"
              name="sync-kind"
              value={value}
              checked={kind === value}
              className={`accent-task-timer ${focusRing}`}
              onChange={() => {
                setKind(value);
                setProblem(null);
              }}
            />
            {label}
          </label>
        ))}
      </div>
      {kind === "webdav" ? (
        <>
          <Field label="サーバーのアドレス">
            {(id) => (
              <input
                id={id}
                type="url"
                className={field}
                placeholder="https://"
                value={address}
                autoComplete="url"
                onChange={(event) => {
                  setAddress(event.target.value);
                }}
              />
            )}
          </Field>
          <Field label="アカウント">
            {(id) => (
              <input
                id={id}
                type="text"
                className={field}
                value={user}
                autoComplete="username"
                onChange={(event) => {
                  setUser(event.target.value);
                }}
              />
            )}
          </Field>
          <Field label="パスワード">
            {(id) => (
              <input
                id={id}
                type="password"
                className={field}
                value={password}
                autoComplete="current-password"
                onChange={(event) => {
                  setPassword(event.target.value);
                }}
              />
            )}
          </Field>
        </>
      ) : (
        <div className="flex items-center gap-2">
          <span
            className={`min-w-0 flex-1 truncate ${folder === "" ? quiet : ""}`}
            title={folder}
            data-testid="sync-folder"
          >
            {folder === "" ? "未選択" : folder}
          </span>
          <button
            type="button"
            className={button}
            disabled={busy !== null}
            onClick={() => {
              void sync.chooseFolder().then((chosen) => {
                if (chosen === null) return;
                setFolder(chosen);
                formChanged();
              });
            }}
          >
            フォルダーを選ぶ
          </button>
        </div>
      )}
      <Field label="パスフレーズ">
        {(id) => (
          <input
            id={id}
            type="password"
            className={field}
            value={passphrase}
            autoComplete="new-password"
            onChange={(event) => {
              setPassphrase(event.target.value);
            }}
          />
        )}
      </Field>
      <Field label="パスフレーズ（確認）">
        {(id) => (
          <input
            id={id}
            type="password"
            className={field}
            value={again}
            autoComplete="new-password"
            onChange={(event) => {
              setAgain(event.target.value);
            }}
          />
        )}
      </Field>
      <p className={quiet}>同期するデータはこのパスフレーズで暗号化されます。忘れると取り戻せません。</p>
      {problem !== null && (
        <p role="alert" className={alertText}>
          {problem}
        </p>
      )}
      <button type="submit" className={`self-start ${button}`} disabled={busy !== null}>
        {busy === "connecting" ? "接続中…" : "接続"}
      </button>
    </form>
  );
}
