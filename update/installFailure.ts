import { isBridgeError } from "../bridge/client";

// The causes of a failed installation that the user can do something about, by the names the
// host gives them, and what the failure card says for each.
export const INSTALL_FAILURE_TEXTS = {
  notAuthorised: "インストールが許可されませんでした。",
  packageRefused: "パッケージをインストールできませんでした。",
  noPackageService: "パッケージを管理するサービスが応答しません。",
  folderNotWritable: "アプリのフォルダーに書き込めません。",
} as const;

export type InstallFailure = keyof typeof INSTALL_FAILURE_TEXTS;

function isInstallFailure(reason: string): reason is InstallFailure {
  return Object.hasOwn(INSTALL_FAILURE_TEXTS, reason);
}

/** The cause the host named for a failed installation, or null when it named none we know. */
export function installFailureOf(error: unknown): InstallFailure | null {
  if (!isBridgeError(error) || error.reason === undefined) return null;
  return isInstallFailure(error.reason) ? error.reason : null;
}
