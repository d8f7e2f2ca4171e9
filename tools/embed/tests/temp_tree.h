/*
 * Provides tests with a randomly named directory under the system's temporary folder, filled
 * through write() and deleted when the object goes out of scope.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string_view>

namespace nubo::embed::fixtures {

// A scratch directory that removes itself; files are written into it by relative path.
class TempTree {
 public:
  TempTree() : root_(std::filesystem::temp_directory_path() / ("nubo-embed-" + std::to_string(std::random_device{}()))) {
    std::filesystem::create_directories(root_);
  }
  ~TempTree() { std::filesystem::remove_all(root_); }
  // A copy would delete the directory while the other object still uses it.
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  std::filesystem::path write(const std::filesystem::path& relative, std::string_view bytes) const {
    // An absolute path would replace root_ altogether, so callers must pass relative ones.
    const auto file = root_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

}  // namespace nubo::embed::fixtures
