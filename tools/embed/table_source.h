#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nubo::embed {

struct CompressedFile {
  std::string path;
  std::vector<std::uint8_t> compressed;
  std::size_t rawSize;
};

// The C++ source of the resource table: the entries in the order given, and the script hash.
// It defines nubo::resources::embeddedTable() and depends on nothing but the table types.
std::string tableSource(std::span<const CompressedFile> files, std::string_view scriptHash);

}  // namespace nubo::embed
