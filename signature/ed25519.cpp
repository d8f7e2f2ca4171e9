/*
 * Wraps OpenSSL's one-shot Ed25519 calls so that keys and contexts are freed on every path and
 * failures come back as values. sign and publicKeyOf rebuild the key object from the seed for each
 * call. OpenSSL's per-thread error queue is shared state: openSslError and verify empty it, so
 * that a later message does not report an earlier failure.
 */
#include "ed25519.h"

#include <memory>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace nubo::signature::ed25519 {
namespace {

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

std::string openSslError(std::string_view what) {
  char text[256] = "unknown error";
  // ERR_get_error takes the oldest queued error; with an empty queue the initial text stays. The
  // rest of the queue is dropped below.
  if (unsigned long code = ERR_get_error(); code != 0) ERR_error_string_n(code, text, sizeof text);
  ERR_clear_error();
  return std::string(what) + ": " + text;
}

Pkey privateKey(const Seed& seed) {
  return Pkey(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size()));
}

}  // namespace

bool verify(const PublicKey& key, ByteView message, const Signature& signature) {
  Pkey pkey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
  MdCtx ctx(EVP_MD_CTX_new());
  // The digest argument is null because Ed25519 does its own hashing. The chain stops at the first
  // failure, so a null key or context is never used, and a setup failure gives false just like a
  // wrong signature.
  bool valid = pkey && ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) == 1 &&
               EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
  ERR_clear_error();
  return valid;
}

std::expected<Signature, std::string> sign(const Seed& seed, ByteView message) {
  Pkey pkey = privateKey(seed);
  MdCtx ctx(EVP_MD_CTX_new());
  Signature signature{};
  // OpenSSL reads this as the room available and overwrites it with the length written.
  std::size_t length = signature.size();
  if (!pkey || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1 ||
      EVP_DigestSign(ctx.get(), signature.data(), &length, message.data(), message.size()) != 1) {
    return std::unexpected(openSslError("signing failed"));
  }
  return signature;
}

std::expected<PublicKey, std::string> publicKeyOf(const Seed& seed) {
  Pkey pkey = privateKey(seed);
  PublicKey key{};
  std::size_t length = key.size();
  if (!pkey || EVP_PKEY_get_raw_public_key(pkey.get(), key.data(), &length) != 1) {
    return std::unexpected(openSslError("cannot derive the public key"));
  }
  return key;
}

std::expected<void, std::string> randomBytes(std::span<std::uint8_t> out) {
  if (RAND_bytes(out.data(), static_cast<int>(out.size())) != 1) return std::unexpected(openSslError("no random bytes"));
  return {};
}

}  // namespace nubo::signature::ed25519
