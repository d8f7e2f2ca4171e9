/*
 * Converts between bytes and padded base64 text, using one alphabet for both directions. Encoding
 * packs three bytes into 24 bits and cuts them into four 6-bit digits; decoding reverses this
 * through a lookup table and reports the first character that does not belong.
 */
#include "base64.h"

#include <array>
#include <fmt/format.h>

namespace nubo::signature {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 256> makeValues() {
  std::array<int, 256> values{};
  // Zero is the value of 'A', so -1 marks characters outside the alphabet, '=' among them.
  values.fill(-1);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
  return values;
}
constexpr std::array<int, 256> kValues = makeValues();

std::string describe(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte >= 0x20 && byte < 0x7f ? fmt::format("'{}'", c) : fmt::format("byte 0x{:02X}", byte);
}

}  // namespace

std::string encodeBase64(ByteView bytes) {
  std::string out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t n = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
    for (int shift : {18, 12, 6, 0}) out.push_back(kAlphabet[(n >> shift) & 63]);
  }
  if (std::size_t rest = bytes.size() - i; rest > 0) {
    std::uint32_t n = bytes[i] << 16 | (rest == 2 ? bytes[i + 1] << 8 : 0);
    out.push_back(kAlphabet[(n >> 18) & 63]);
    out.push_back(kAlphabet[(n >> 12) & 63]);
    out.push_back(rest == 2 ? kAlphabet[(n >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

std::expected<Bytes, std::string> decodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) {
    return std::unexpected(fmt::format("invalid base64 text: its length {} is not a multiple of 4", text.size()));
  }
  std::size_t padding = 0;
  // A non-empty text has at least four characters here, so looking at the last two stays in range.
  // A third '=' is not counted as padding and fails in the loop.
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  Bytes out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t n = 0;
  for (std::size_t i = 0; i < text.size() - padding; ++i) {
    int value = kValues[static_cast<unsigned char>(text[i])];
    if (value < 0) {
      return std::unexpected(fmt::format("invalid base64 text: unexpected {} at offset {}", describe(text[i]), i));
    }
    n = n << 6 | static_cast<std::uint32_t>(value);
    if (i % 4 == 3) {
      out.insert(out.end(), {std::uint8_t(n >> 16), std::uint8_t(n >> 8), std::uint8_t(n)});
      n = 0;
    }
  }
  // The digits left over carry unused low bits, which are shifted out: \"TQ==\" gives 19 * 64 + 16
  // = 1232, and 1232 >> 4 is 77, the letter M.
  if (padding == 2) out.push_back(std::uint8_t(n >> 4));
  if (padding == 1) out.insert(out.end(), {std::uint8_t(n >> 10), std::uint8_t(n >> 2)});
  return out;
}

}  // namespace nubo::signature
