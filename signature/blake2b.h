#pragma once

#include <array>
#include <cstdint>

#include "bytes.h"

// BLAKE2b (RFC 7693), unkeyed, with any digest length from 1 to 64 bytes. minisign needs two
// lengths: 64 bytes for prehashed signatures and 32 for the checksum inside secret key files.
// OpenSSL 3.0 only offers the 64-byte variant, and the digest length is part of the hash's
// parameter block, so a shorter digest is not a truncation of the longer one.
namespace nubo::signature {

class Blake2b {
 public:
  explicit Blake2b(std::size_t digestLength = 64);
  void update(ByteView data);
  Bytes finish();

 private:
  void compress(const std::uint8_t* block, bool last);

  std::array<std::uint64_t, 8> h_;
  std::array<std::uint8_t, 128> buffer_{};
  std::size_t buffered_ = 0;
  std::uint64_t counter_ = 0;  // messages longer than 2^64 bytes are out of reach here
  std::size_t digestLength_;
};

Bytes blake2b512(ByteView data);

}  // namespace nubo::signature
