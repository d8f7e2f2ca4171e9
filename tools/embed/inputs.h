#pragma once

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace nubo::embed {

// One file that goes into the table: its path as the web view will ask for it ("/assets/x.js")
// and its bytes as they are on disk.
struct InputFile {
  std::string path;
  std::string bytes;
};

// Reads every regular file below each directory, each directory standing for the root "/".
// A path that two directories both provide is an error rather than a silent override, so a
// UI build can never shadow one of our resources (or the other way round) by accident.
// The result is sorted by path, byte for byte, so the generated table is reproducible.
std::expected<std::vector<InputFile>, std::string> collectInputs(
    std::span<const std::filesystem::path> directories);

}  // namespace nubo::embed
