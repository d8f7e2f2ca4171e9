#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "bytes.h"
#include "sync_key.h"

// Passphrase to key with scrypt, a memory-hard derivation: guessing a passphrase from a stolen
// file costs each guess the memory below, not only time.
namespace nubo::sync::crypto {

struct KdfParameters {
  std::uint64_t costN = 1u << 17;  // 128 × N × r bytes of memory: 128 MiB with r = 8
  std::uint32_t blockSizeR = 8;
  std::uint32_t parallelP = 1;

  bool operator==(const KdfParameters&) const = default;
};

inline constexpr std::size_t kSaltSize = 16;

// Whether parameters read from a remote account file are ones this program agrees to run:
// too weak would make guessing cheap, too strong would let a hostile server make every device
// allocate gigabytes. Texts for people when not.
std::expected<void, std::string> checkKdfParameters(const KdfParameters& parameters);

std::expected<SyncKey, std::string> deriveKey(std::string_view passphrase, ByteView salt, const KdfParameters& parameters);

}  // namespace nubo::sync::crypto
