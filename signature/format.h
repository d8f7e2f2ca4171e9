#pragma once

#include <array>
#include <expected>
#include <string>
#include <string_view>

#include "bytes.h"
#include "ed25519.h"

// minisign's public key and signature files. A public key file is a comment line and the
// base64 of "Ed", the key id and the Ed25519 key. A signature file is a comment line, the
// base64 of the algorithm tag, key id and signature, the trusted comment behind its fixed
// prefix, and the base64 of the global signature over signature and trusted comment.
namespace nubo::signature {

inline constexpr std::string_view kInvalidEncoding = "Invalid encoding in minisign data";
inline constexpr std::string_view kUnsupportedAlgorithm = "This signature algorithm is not supported by this implementation";
inline constexpr std::string_view kTrustedCommentPrefix = "trusted comment: ";

using KeyId = std::array<std::uint8_t, 8>;

// "Ed" signs the file itself; "ED" signs its BLAKE2b-512 digest (prehashed).
enum class Algorithm { legacy, prehashed };

struct PublicKey {
  KeyId keyId{};
  ed25519::PublicKey key{};
};

struct Signature {
  Algorithm algorithm = Algorithm::prehashed;
  KeyId keyId{};
  ed25519::Signature signature{};
  std::string trustedComment;
  ed25519::Signature globalSignature{};
};

// The key id as minisign prints it: the eight bytes read as a little-endian number, in hex.
std::string keyIdText(const KeyId& id);

std::expected<PublicKey, std::string> readPublicKeyFile(std::string_view text);
std::string writePublicKeyFile(const PublicKey& key);

std::expected<Signature, std::string> readSignatureFile(std::string_view text);
std::string writeSignatureFile(const Signature& signature, std::string_view untrustedComment);

}  // namespace nubo::signature
