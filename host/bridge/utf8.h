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

// The sequence that starts at `byte`; `byte` must be before `end`.
Utf8Sequence readUtf8Sequence(const unsigned char* byte, const unsigned char* end);

}  // namespace nubo::bridge
