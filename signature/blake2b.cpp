/*
 * Hashes a message piece by piece: the constructor folds the digest length into the state, update
 * passes input through a 128-byte buffer, and finish pads and compresses the last block and writes
 * the state out as bytes. Each block goes through compress, which reads counter_, so the counter
 * has to be raised before the call. finish alters the state without resetting it, so one object
 * serves one message. blake2b512 runs the whole sequence for data held in one piece.
 */
#include "blake2b.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace nubo::signature {
namespace {

constexpr std::array<std::uint64_t, 8> kIv = {
    0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b, 0xa54ff53a5f1d36f1,
    0x510e527fade682d1, 0x9b05688c2b3e6c1f, 0x1f83d9abfb41bd6b, 0x5be0cd19137e2179,
};

constexpr std::uint8_t kSigma[12][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
    {11, 8, 12, 0, 5, 2, 15, 13, 10, 14, 3, 6, 7, 1, 9, 4}, {7, 9, 3, 1, 13, 12, 11, 14, 2, 6, 5, 10, 4, 0, 15, 8},
    {9, 0, 5, 7, 2, 4, 10, 15, 14, 1, 11, 12, 6, 8, 3, 13}, {2, 12, 6, 10, 0, 11, 8, 3, 4, 13, 7, 5, 15, 14, 1, 9},
    {12, 5, 1, 15, 14, 13, 4, 10, 0, 7, 6, 3, 9, 2, 8, 11}, {13, 11, 7, 14, 12, 1, 3, 9, 5, 0, 15, 4, 8, 6, 2, 10},
    {6, 15, 14, 9, 11, 3, 0, 8, 12, 2, 13, 7, 1, 4, 10, 5}, {10, 2, 8, 4, 7, 6, 1, 5, 15, 11, 9, 14, 3, 12, 13, 0},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
};

// memcpy allows an unaligned `p`; the words of a block are little-endian, hence the swap on
// big-endian machines.
std::uint64_t load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  if constexpr (std::endian::native == std::endian::big) v = std::byteswap(v);
  return v;
}

inline void mix(std::uint64_t* v, int a, int b, int c, int d, std::uint64_t x, std::uint64_t y) {
  v[a] = v[a] + v[b] + x;
  v[d] = std::rotr(v[d] ^ v[a], 32);
  v[c] = v[c] + v[d];
  v[b] = std::rotr(v[b] ^ v[c], 24);
  v[a] = v[a] + v[b] + y;
  v[d] = std::rotr(v[d] ^ v[a], 16);
  v[c] = v[c] + v[d];
  v[b] = std::rotr(v[b] ^ v[c], 63);
}

}  // namespace

// The clamp keeps finish within the 64 bytes of h_: a length of 0 becomes 1, and 100 becomes 64.
Blake2b::Blake2b(std::size_t digestLength) : h_(kIv), digestLength_(std::clamp<std::size_t>(digestLength, 1, 64)) {
  h_[0] ^= 0x01010000 ^ digestLength_;
}

void Blake2b::compress(const std::uint8_t* block, bool last) {
  std::uint64_t m[16];
  for (int i = 0; i < 16; ++i) m[i] = load64(block + 8 * i);
  std::uint64_t v[16];
  std::copy(h_.begin(), h_.end(), v);
  std::copy(kIv.begin(), kIv.end(), v + 8);
  // counter_ already includes this block's message bytes, but no padding. The counter's upper 64
  // bits would go into v[13], which stays unchanged because they are zero.
  v[12] ^= counter_;
  if (last) v[14] = ~v[14];
  // In each round the first four calls mix the columns of the 4x4 state and the last four its
  // diagonals.
  for (const auto& s : kSigma) {
    mix(v, 0, 4, 8, 12, m[s[0]], m[s[1]]);
    mix(v, 1, 5, 9, 13, m[s[2]], m[s[3]]);
    mix(v, 2, 6, 10, 14, m[s[4]], m[s[5]]);
    mix(v, 3, 7, 11, 15, m[s[6]], m[s[7]]);
    mix(v, 0, 5, 10, 15, m[s[8]], m[s[9]]);
    mix(v, 1, 6, 11, 12, m[s[10]], m[s[11]]);
    mix(v, 2, 7, 8, 13, m[s[12]], m[s[13]]);
    mix(v, 3, 4, 9, 14, m[s[14]], m[s[15]]);
  }
  for (int i = 0; i < 8; ++i) h_[i] ^= v[i] ^ v[i + 8];
}

void Blake2b::update(ByteView data) {
  const std::uint8_t* p = data.data();
  std::size_t left = data.size();
  // The final block must be compressed with the last-block flag, so a full buffer is only
  // compressed once more input shows that it was not the last one.
  while (left > 0) {
    if (buffered_ == buffer_.size()) {
      counter_ += buffer_.size();
      compress(buffer_.data(), false);
      buffered_ = 0;
    }
    if (buffered_ == 0) {
      // The strict comparison leaves 1 to 128 bytes to buffer: 129 bytes compress one block and
      // keep one byte, while 128 are all kept for finish.
      while (left > buffer_.size()) {
        counter_ += buffer_.size();
        compress(p, false);
        p += buffer_.size();
        left -= buffer_.size();
      }
    }
    std::size_t take = std::min(left, buffer_.size() - buffered_);
    std::memcpy(buffer_.data() + buffered_, p, take);
    buffered_ += take;
    p += take;
    left -= take;
  }
}

Bytes Blake2b::finish() {
  // Only the real bytes count, not the zeros added next. An empty message compresses one zero
  // block with a counter of 0.
  counter_ += buffered_;
  std::fill(buffer_.begin() + static_cast<std::ptrdiff_t>(buffered_), buffer_.end(), 0);
  compress(buffer_.data(), true);
  Bytes digest(digestLength_);
  // Words are written low byte first: digest byte 9 is h_[1] >> 8.
  for (std::size_t i = 0; i < digestLength_; ++i) digest[i] = std::uint8_t(h_[i / 8] >> (8 * (i % 8)));
  return digest;
}

Bytes blake2b512(ByteView data) {
  Blake2b hash;
  hash.update(data);
  return hash.finish();
}

}  // namespace nubo::signature
