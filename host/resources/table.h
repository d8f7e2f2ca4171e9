#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace nubo::resources {

// One file carried inside the program: the path the page asks for ("/index.html") and its
// bytes as one Brotli stream, with the size they decompress to.
struct Entry {
  std::string_view path;
  std::span<const std::uint8_t> compressed;
  std::size_t rawSize;
};

// The constant table nubo-embed generates. `cspScriptHash` is the content-security-policy
// source of the page's script ('sha256-...'); no policy is set, so nothing reads it, but it
// travels with the script it belongs to.
struct Table {
  std::span<const Entry> entries;
  std::string_view cspScriptHash;
};

}  // namespace nubo::resources
