#pragma once

#include <cstddef>

namespace nubo::bridge {

// One UTF-8 sequence as a strict decoder reads it (no overlong forms, no surrogates, nothing
// above U+10FFFF). An ill-formed one spans its maximal subpart: the bytes a decoder replaces
// by one U+FFFD, as the web platform's decoders do.
struct Utf8Sequence {
  std::size_t length;  // 1 to 4
  bool wellFormed;
};

// The sequence that starts at `byte`; `byte` must be before `end`. Inline: writing a text runs
// it for every character beyond ASCII.
inline Utf8Sequence readUtf8Sequence(const unsigned char* byte, const unsigned char* end) {
  const unsigned char lead = *byte;
  if (lead < 0x80) return {1, true};
  std::size_t length = 0;
  unsigned char secondMin = 0x80;
  unsigned char secondMax = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) secondMin = 0xA0;  // overlong
    if (lead == 0xED) secondMax = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) secondMin = 0x90;  // overlong
    if (lead == 0xF4) secondMax = 0x8F;  // above U+10FFFF
  } else {
    return {1, false};
  }
  std::size_t read = 1;
  for (; read < length && byte + read < end; ++read) {
    const unsigned char next = byte[read];
    const bool fits = read == 1 ? next >= secondMin && next <= secondMax : next >= 0x80 && next <= 0xBF;
    if (!fits) return {read, false};
  }
  return {read, read == length};
}

}  // namespace nubo::bridge
