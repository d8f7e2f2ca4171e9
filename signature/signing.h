#pragma once

#include <expected>
#include <string>

#include "bytes.h"
#include "format.h"

namespace nubo::signature {

struct SecretKey {
  KeyId keyId{};
  ed25519::Seed seed{};
  ed25519::PublicKey publicKey{};
};

// A fresh key pair with a random key id.
std::expected<SecretKey, std::string> generateKey();

PublicKey publicKeyOf(const SecretKey& key);

// A prehashed ("ED") signature of `data`, with its global signature over `trustedComment`.
std::expected<Signature, std::string> signPrehashed(const SecretKey& key, ByteView data, std::string trustedComment);

}  // namespace nubo::signature
