#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace nubo::update::testing {

struct ZipEntry {
  std::string name;
  std::string content;
  bool symlink = false;  // stored with the Unix mode of a symbolic link; `content` is its target
};

// A zip archive holding exactly these entries, names unchanged (also "../" or absolute ones).
std::string makeZip(const std::vector<ZipEntry>& entries, const std::filesystem::path& scratch);

}  // namespace nubo::update::testing
