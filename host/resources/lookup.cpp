#include "host/resources/lookup.h"

#include <algorithm>
#include <optional>
#include <string>

namespace nubo::resources {
namespace {

std::optional<unsigned char> hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

// "%" followed by two hex digits becomes that byte; a "%" that starts no such escape is kept
// as it is, so a malformed path just names no entry.
std::string percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const auto high = hexValue(text[i + 1]);
      const auto low = hexValue(text[i + 2]);
      if (high && low) {
        out += static_cast<char>(*high << 4 | *low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

const Entry* find(const Table& table, std::string_view path) {
  const auto it = std::ranges::find(table.entries, path, &Entry::path);
  return it == table.entries.end() ? nullptr : &*it;
}

}  // namespace

const Entry* findEntry(const Table& table, std::string_view requestPath) {
  if (requestPath.ends_with('/')) requestPath.remove_suffix(1);
  std::string path = percentDecode(requestPath);
  if (path.empty()) path = "/index.html";

  for (const std::string& candidate : {path, path + ".html", path + "/index.html"}) {
    if (const Entry* entry = find(table, candidate)) return entry;
  }
  return find(table, "/index.html");
}

}  // namespace nubo::resources
