#include "bridge/json_text.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "bridge/utf8.h"

namespace nubo::bridge {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

void appendEscape(std::string& out, unsigned char c) {
  switch (c) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default: {
      constexpr std::string_view kHex = "0123456789abcdef";
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
}

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

// The high bit of each byte below n, exact up to the first such byte (later ones may be marked
// falsely), for bytes without their high bit; n at most 0x80.
constexpr std::uint64_t bytesBelow(std::uint64_t word, std::uint64_t n) {
  return (word - kOnes * n) & ~word & kHighBits;
}

// How many of the eight bytes at `bytes` come before the first one that needs a look: a
// control character, '"', '\\' or a byte beyond ASCII. Eight when there is none.
inline unsigned plainAsciiPrefix(const unsigned char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  const std::uint64_t special = (word & kHighBits) | bytesBelow(word, 0x20) | bytesBelow(word ^ (kOnes * '"'), 1) |
                                bytesBelow(word ^ (kOnes * '\\'), 1);
  if (special == 0) return 8;
  if constexpr (std::endian::native == std::endian::little) return static_cast<unsigned>(std::countr_zero(special)) / 8;
  return static_cast<unsigned>(std::countl_zero(special)) / 8;
}

// Copies runs of characters that need no escape in one piece: most texts are one run.
template <bool kReplaceIllFormed>
bool appendEscaped(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  out += '"';
  const auto* byte = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = byte + text.size();
  const auto* run = byte;
  const auto flushRun = [&] { out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(byte - run)); };
  while (byte < end) {
    // Plain ASCII eight bytes at a time: most of a typical text needs no look at all.
    if (end - byte >= 8) {
      const unsigned plain = plainAsciiPrefix(byte);
      byte += plain;
      if (plain == 8) continue;
    }
    const unsigned char c = *byte;
    if (c >= 0x80) {
      const auto sequence = readUtf8Sequence(byte, end);
      if (!sequence.wellFormed) {
        if constexpr (!kReplaceIllFormed) {
          out.resize(start);
          return false;
        }
        flushRun();
        out += kReplacementCharacter;
        byte += sequence.length;
        run = byte;
        continue;
      }
      byte += sequence.length;
    } else if (c < 0x20 || c == '"' || c == '\\') {
      flushRun();
      appendEscape(out, c);
      run = ++byte;
    } else {
      ++byte;
    }
  }
  flushRun();
  out += '"';
  return true;
}

}  // namespace

void appendJsonNull(std::string& out) { out += "null"; }

void appendJsonInteger(std::string& out, std::int64_t number) {
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, number);
  out.append(digits, written.ptr);
}

void appendJsonNumber(std::string& out, double number) {
  if (!std::isfinite(number)) return appendJsonNull(out);
  char digits[32];
  const auto written = std::to_chars(digits, digits + sizeof digits, number);
  const std::string_view text(digits, static_cast<std::size_t>(written.ptr - digits));
  out += text;
  // A whole number written as a float keeps a fraction, as nlohmann writes it.
  if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

void appendJsonString(std::string& out, std::string_view utf8) { appendEscaped<true>(out, utf8); }

bool appendJsonStringIfWellFormed(std::string& out, std::string_view utf8) { return appendEscaped<false>(out, utf8); }

}  // namespace nubo::bridge
