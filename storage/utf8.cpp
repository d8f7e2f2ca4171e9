/*
 * Checks text in one pass, where each lead byte sets the sequence's length and the range allowed
 * for its second byte.
 */
#include "storage/utf8.h"

namespace nubo::storage {

bool isValidUtf8(std::string_view text) {
  const auto* byte = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = byte + text.size();
  while (byte < end) {
    const unsigned char lead = *byte;
    if (lead < 0x80) {
      ++byte;
      continue;
    }
    int length = 0;
    unsigned char secondMin = 0x80;
    unsigned char secondMax = 0xBF;
    // C0 and C1 could only start overlong forms of ASCII, and 80 to BF can't lead, so they end in
    // the refusal below.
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
      return false;
    }
    // Must come before byte[1] is read: E3 81 at the end of the text has 2 bytes left of 3 and is
    // refused.
    if (end - byte < length) return false;
    if (byte[1] < secondMin || byte[1] > secondMax) return false;
    for (int i = 2; i < length; ++i) {
      if (byte[i] < 0x80 || byte[i] > 0xBF) return false;
    }
    byte += length;
  }
  return true;
}

}  // namespace nubo::storage
