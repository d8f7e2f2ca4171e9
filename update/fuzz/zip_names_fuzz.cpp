// Entry names of an update archive during extraction: the input is a list of names, one per
// line, packed into a real zip and extracted into a folder inside an otherwise empty sandbox.
// Whatever the names, nothing may appear in the sandbox outside that folder, and an archive
// is extracted only when every name passes the check.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <unistd.h>

#include "support/zip_builder.h"
#include "update/install/zip_extract.h"

namespace fs = std::filesystem;

namespace {

const fs::path& sandbox() {
  static const fs::path path = [] {
    std::string pattern = (fs::temp_directory_path() / "nubo-zip-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return fs::path(pattern);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<nubo::update::testing::ZipEntry> entries;
  std::unordered_set<std::string> seen;  // a zip holds each name once
  bool allInside = true;
  while (!text.empty() && entries.size() < 8) {
    const std::size_t end = text.find('\n');
    std::string name(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (name.empty() || name.find('\0') != std::string::npos || !seen.insert(name).second) continue;
    allInside = allInside && nubo::update::staysInside(name);
    entries.push_back({name, "x"});
  }
  if (entries.empty()) return 0;

  const fs::path scratch = sandbox() / "scratch";
  const fs::path folder = sandbox() / "inside" / "folder";
  fs::create_directories(scratch);
  fs::create_directories(folder);
  std::string archive;
  try {
    archive = nubo::update::testing::makeZip(entries, scratch);
  } catch (const std::exception&) {
    return 0;  // names the zip writer itself refuses
  }
  const auto extracted = nubo::update::extractZip(nubo::signature::asBytes(archive), folder);
  if (extracted.has_value() && !allInside) std::abort();

  // Only the scratch folder and the folder's own parent chain may exist beside the folder.
  for (const auto& entry : fs::recursive_directory_iterator(sandbox())) {
    const fs::path path = entry.path();
    const auto relative = path.lexically_relative(folder);
    const bool inFolder = !relative.empty() && *relative.begin() != "..";
    if (!inFolder && path != scratch && path != folder && path != folder.parent_path()) std::abort();
  }
  fs::remove_all(sandbox() / "inside");
  return 0;
}
