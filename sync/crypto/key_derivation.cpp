/*
 * Checks scrypt settings against fixed bounds and runs the derivation through OpenSSL. deriveKey
 * repeats the check itself, so no caller can reach scrypt with settings outside the bounds.
 */
#include "key_derivation.h"

#include <openssl/err.h>
#include <openssl/evp.h>

namespace nubo::sync::crypto {
namespace {

constexpr std::uint64_t kMinCostN = 1u << 14;
constexpr std::uint64_t kMaxCostN = 1u << 20;
constexpr std::uint32_t kMaxBlockSizeR = 16;
constexpr std::uint32_t kMaxParallelP = 4;

std::uint64_t memoryNeeded(const KdfParameters& parameters) {
  // With the defaults this is 128 MiB + 1 KiB + 1 MiB. It is passed as OpenSSL's memory limit,
  // whose own default is too low for these settings.
  return 128 * parameters.costN * parameters.blockSizeR + 128 * parameters.blockSizeR * parameters.parallelP + (1u << 20);
}

}  // namespace

std::expected<void, std::string> checkKdfParameters(const KdfParameters& parameters) {
  // A power of two shares no bit with its predecessor: 131072 & 131071 is 0, while 6 & 5 is 4.
  // Zero is excluded first because it would pass that test.
  const bool powerOfTwo = parameters.costN != 0 && (parameters.costN & (parameters.costN - 1)) == 0;
  if (!powerOfTwo || parameters.costN < kMinCostN || parameters.costN > kMaxCostN || parameters.blockSizeR < 1 ||
      parameters.blockSizeR > kMaxBlockSizeR || parameters.parallelP < 1 || parameters.parallelP > kMaxParallelP) {
    return std::unexpected("the account's key derivation settings are outside what this version accepts");
  }
  return {};
}

std::expected<SyncKey, std::string> deriveKey(std::string_view passphrase, ByteView salt, const KdfParameters& parameters) {
  if (auto checked = checkKdfParameters(parameters); !checked) return std::unexpected(checked.error());
  if (salt.size() != kSaltSize) return std::unexpected("the account's key derivation salt has the wrong length");
  SyncKey key;
  if (EVP_PBE_scrypt(passphrase.data(), passphrase.size(), salt.data(), salt.size(), parameters.costN, parameters.blockSizeR,
                     parameters.parallelP, memoryNeeded(parameters), key.data(), SyncKey::kSize) != 1) {
    // OpenSSL's error queue outlives the call, so a leftover entry could be mistaken for a later
    // operation's failure.
    ERR_clear_error();
    return std::unexpected("the key could not be derived from the passphrase (out of memory?)");
  }
  return key;
}

}  // namespace nubo::sync::crypto
