/*
 * Signs each listed file with one minisign secret key and writes the signature beside it under the
 * file's path plus .minisig, the name the manifest command reads. Version, password and key are
 * checked in that order before the first file is read, so a wrong password leaves no new
 * signatures behind. The key is decrypted once for the whole run.
 */
#include <chrono>
#include <filesystem>

#include <fmt/format.h>

#include "commands.h"
#include "files.h"
#include "secret_key_file.h"
#include "update/version.h"

namespace nubo::release {

std::expected<std::string, std::string> sign(const SignOptions& options) {
  if (auto version = update::parseVersion(options.version); !version) {
    return std::unexpected(fmt::format("invalid version \"{}\": {}", options.version, version.error()));
  }
  auto password = readPassword(options.passwordFile);
  if (!password) return std::unexpected(password.error());
  auto keyText = readFile(options.secretKeyPath);
  if (!keyText) return std::unexpected(keyText.error());
  auto key = readSecretKeyFile(*keyText, *password);
  if (!key) return std::unexpected(options.secretKeyPath + ": " + key.error());

  // Taken once, so all signatures of this run carry the same time.
  auto timestamp = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  std::string report;
  for (const std::string& path : options.files) {
    auto content = readFile(path);
    if (!content) return std::unexpected(content.error());
    std::string name = std::filesystem::path(path).filename().string();
    // Only the bare file name goes in: out/setup.exe at version 0.5.0 gives file:setup.exe and
    // version:0.5.0, separated by a tab.
    std::string trustedComment = fmt::format("timestamp:{}\tfile:{}\tversion:{}", timestamp.count(), name, options.version);
    auto signature = signature::signPrehashed(*key, signature::asBytes(*content), trustedComment);
    if (!signature) return std::unexpected(path + ": " + signature.error());
    std::string signaturePath = path + ".minisig";
    std::string file = signature::writeSignatureFile(
        *signature, fmt::format("signature from nubo-release secret key {}", signature::keyIdText(key->keyId)));
    if (auto written = writeFile(signaturePath, file); !written) return std::unexpected(written.error());
    report += signaturePath + "\n";
  }
  return report;
}

}  // namespace nubo::release
