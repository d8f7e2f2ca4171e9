#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "signature/signing.h"

// minisign's secret key file: a comment line, then the base64 of the algorithm tags, the
// scrypt salt and limits, and the key id with the secret key and a BLAKE2b-256 checksum.
// With a password those last 104 bytes are encrypted by XOR with an scrypt stream; without
// one the key derivation tag is zero and they are stored as they are.
namespace nubo::release {

std::expected<std::string, std::string> writeSecretKeyFile(const signature::SecretKey& key,
                                                           const std::optional<std::string>& password);

// `password` is only used when the file is encrypted.
std::expected<signature::SecretKey, std::string> readSecretKeyFile(std::string_view text,
                                                                   const std::optional<std::string>& password);

}  // namespace nubo::release
