#pragma once

#include <array>
#include <expected>
#include <string>

#include "bytes.h"

// Ed25519 through OpenSSL. A seed is the 32-byte secret from which both halves of a key pair
// follow; minisign stores it together with the public key as a 64-byte secret key.
namespace nubo::signature::ed25519 {

using PublicKey = std::array<std::uint8_t, 32>;
using Seed = std::array<std::uint8_t, 32>;
using Signature = std::array<std::uint8_t, 64>;

bool verify(const PublicKey& key, ByteView message, const Signature& signature);

std::expected<Signature, std::string> sign(const Seed& seed, ByteView message);
std::expected<PublicKey, std::string> publicKeyOf(const Seed& seed);

// Fills `out` from OpenSSL's random generator.
std::expected<void, std::string> randomBytes(std::span<std::uint8_t> out);

}  // namespace nubo::signature::ed25519
