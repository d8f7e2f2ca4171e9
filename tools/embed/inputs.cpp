/*
 * Turns directories on disk into a list of files keyed by the path each will have under "/".
 * collectInputs first walks the directories and gathers paths in a map, which both sorts them and
 * exposes duplicates, and only then reads the contents through readFile. An error it returns
 * replaces the whole list, so callers never get a partial one.
 */
#include "inputs.h"

#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

namespace nubo::embed {
namespace {

namespace fs = std::filesystem;

std::expected<std::string, std::string> readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::unexpected("cannot read " + file.string());
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::unexpected("cannot read " + file.string());
  return bytes;
}

}  // namespace

std::expected<std::vector<InputFile>, std::string> collectInputs(std::span<const fs::path> directories) {
  // Table path -> file on disk; std::map orders std::string keys byte for byte.
  std::map<std::string, fs::path> sources;
  for (const auto& given : directories) {
    // "ui/" and "ui" name the same root; without the trailing separator the relative
    // paths below come out right for both.
    const fs::path directory = given.has_filename() ? given : given.parent_path();
    std::error_code error;
    if (!fs::is_directory(directory, error)) return std::unexpected("not a directory: " + directory.string());
    fs::recursive_directory_iterator it(directory, error), end;
    // When increment() fails it sets `error`, which ends the loop and is reported below it.
    for (; !error && it != end; it.increment(error)) {
      if (!it->is_regular_file(error)) continue;
      // With directory "ui", the file "ui/assets/x.js" becomes "/assets/x.js"; generic_string
      // gives forward slashes on every platform.
      std::string path = "/" + it->path().lexically_relative(directory).generic_string();
      // try_emplace keeps the first file on a clash, so the message can name both.
      auto [existing, added] = sources.try_emplace(path, it->path());
      if (!added) {
        return std::unexpected("duplicate path " + path + ": " + existing->second.string() + " and " +
                               it->path().string());
      }
    }
    if (error) return std::unexpected("cannot list " + directory.string() + ": " + error.message());
  }

  std::vector<InputFile> files;
  files.reserve(sources.size());
  for (const auto& [path, file] : sources) {
    auto bytes = readFile(file);
    if (!bytes) return std::unexpected(bytes.error());
    files.push_back({path, std::move(*bytes)});
  }
  return files;
}

}  // namespace nubo::embed
