import { isBridgeError } from "../bridge/client";

// What the section says for each cause the host names, by the host's names for them. The host's
// own text is for the log: a cause this page does not know yet gets a general sentence.
export const SYNC_ERROR_TEXTS: Readonly<Record<string, string>> = {
  unauthorised: "アカウントかパスワードが違います。",
  notFound: "サーバーのアドレスかフォルダーが見つかりません。",
  noAccount: "ここにはまだ同期がありません。",
  unreachable: "サーバーにつながりません。ネットワークを確かめてください。",
  locked: "サーバーが使用中です。しばらくしてからもう一度お試しください。",
  serverFull: "サーバーの空き容量が足りません。",
  wrongPassphrase: "パスフレーズが違います。",
  otherAccount: "ここには別のアカウントの同期データがあります。",
  damagedFile: "壊れたファイルがあり、一部の端末の変更を取り込めていません。",
  secretStore: "パスワードを保管できません。キーリングが動いているか確かめてください。",
  folderNotWritable: "フォルダーに書き込めません。",
  notConnected: "同期は設定されていません。",
  serverFault: "サーバーが思わぬ応答を返しました。しばらくしてからもう一度お試しください。",
  newerVersion: "新しいバージョンのアプリで作られた同期データです。アプリを更新してください。",
  localDatabase: "この端末のデータベースに書き込めませんでした。",
};

export interface SyncFailure {
  reason: string | null;
  text: string;
}

export function syncErrorText(failure: SyncFailure): string {
  const known = failure.reason === null ? undefined : SYNC_ERROR_TEXTS[failure.reason];
  return known ?? "同期できませんでした。";
}

/** A failed request as the section shows it: the host's reason where it named one. */
export function syncFailureOf(error: unknown): SyncFailure {
  const text = error instanceof Error ? error.message : String(error);
  return { reason: isBridgeError(error) ? (error.reason ?? null) : null, text };
}
