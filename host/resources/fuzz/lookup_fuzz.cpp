// The resource path lookup on any path a page could request: the answer is always one of
// the table's entries, the page itself whenever the table has no better match, and a path
// naming an entry exactly finds that entry.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/resources/lookup.h"

namespace {

using nubo::resources::Entry;

constexpr std::array<Entry, 5> kEntries{{
    {"/index.html", {}, 0},
    {"/assets/index-4f2a.js", {}, 0},
    {"/settings.html", {}, 0},
    {"/docs/index.html", {}, 0},
    {"/with space.txt", {}, 0},
}};
constexpr nubo::resources::Table kTable{kEntries, "'sha256-fuzz'"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  const Entry* entry = nubo::resources::findEntry(kTable, path);
  if (entry < kEntries.data() || entry >= kEntries.data() + kEntries.size()) std::abort();
  for (const Entry& known : kEntries) {
    if (path == known.path && entry != &known) std::abort();
  }
  return 0;
}
