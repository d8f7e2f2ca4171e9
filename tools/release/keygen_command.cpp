/*
 * Creates key pairs and turns public keys into the base64 text that a build is configured with.
 * keygen prepares both file texts in memory before it writes either, so a bad password file or a
 * failed key generation leaves no new file behind. publicKeyText gives the same form of text for
 * an existing key file.
 */
#include "commands.h"
#include "files.h"
#include "secret_key_file.h"
#include "signature/base64.h"

namespace nubo::release {

std::expected<std::string, std::string> keygen(const KeygenOptions& options) {
  auto password = readPassword(options.passwordFile);
  if (!password) return std::unexpected(password.error());
  auto key = signature::generateKey();
  if (!key) return std::unexpected(key.error());
  auto secretFile = writeSecretKeyFile(*key, *password);
  if (!secretFile) return std::unexpected(secretFile.error());
  std::string publicFile = signature::writePublicKeyFile(signature::publicKeyOf(*key));

  // The secret key never becomes readable by anyone but its owner, not even for a moment.
  if (auto written = writeNewFile(options.secretKeyPath, *secretFile, true); !written) return std::unexpected(written.error());
  if (auto written = writeNewFile(options.publicKeyPath, publicFile, false); !written) return std::unexpected(written.error());
  // Encodes the whole text of the public key file, not just the key inside it.
  return signature::encodeBase64(signature::asBytes(publicFile));
}

std::expected<std::string, std::string> publicKeyText(const std::string& publicKeyPath) {
  auto text = readFile(publicKeyPath);
  if (!text) return std::unexpected(text.error());
  // Parsing only validates; the bytes encoded below are the file's own, so an unchanged file gives
  // the text keygen returned.
  if (auto key = signature::readPublicKeyFile(*text); !key) return std::unexpected(publicKeyPath + ": " + key.error());
  return signature::encodeBase64(signature::asBytes(*text));
}

}  // namespace nubo::release
