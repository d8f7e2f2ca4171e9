#include "bridge/json_reader.h"

#include <optional>

namespace nubo::bridge {
namespace {

std::optional<unsigned> hexUnit(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return std::nullopt;
  unsigned unit = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    const char c = text[i];
    unit <<= 4;
    if (c >= '0' && c <= '9') {
      unit |= static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      unit |= static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      unit |= static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
  }
  return unit;
}

bool isHighSurrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The text with every \uXXXX escape of a lone surrogate turned into \uFFFD (the same length),
// or nothing when it has none. Escapes only occur inside strings, so no string tracking is
// needed; a backslash always takes the character after it along.
std::optional<std::string> withLoneSurrogatesReplaced(std::string_view text) {
  std::optional<std::string> replaced;
  for (std::size_t at = text.find('\\'); at != std::string_view::npos; at = text.find('\\', at)) {
    if (at + 1 >= text.size() || text[at + 1] != 'u') {
      at += 2;
      continue;
    }
    const std::size_t digits = at + 2;
    const auto unit = hexUnit(text, digits);
    if (!unit) {
      at = digits;
      continue;
    }
    if (isHighSurrogate(*unit) && text.substr(digits + 4, 2) == "\\u") {
      if (const auto next = hexUnit(text, digits + 6); next && isLowSurrogate(*next)) {
        at = digits + 10;  // a well-formed pair
        continue;
      }
    }
    if (isHighSurrogate(*unit) || isLowSurrogate(*unit)) {
      if (!replaced) replaced.emplace(text);
      replaced->replace(digits, 4, "FFFD");
    }
    at = digits + 4;
  }
  return replaced;
}

}  // namespace

std::expected<Json, std::string> readJson(std::string_view text) {
  const auto replaced = withLoneSurrogatesReplaced(text);
  try {
    return replaced ? Json::parse(*replaced) : Json::parse(text);
  } catch (const Json::parse_error& error) {
    return std::unexpected(std::string(error.what()));
  }
}

}  // namespace nubo::bridge
