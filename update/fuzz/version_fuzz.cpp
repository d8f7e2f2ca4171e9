// Version precedence on three versions from one input (one per line): parsing never fails
// badly, a parsed version's text parses back to an equal version, and the order is a strict
// weak order (antisymmetric, transitive), which sorting and the update check rely on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "update/version.h"

using nubo::update::Version;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<Version> versions;
  while (versions.size() < 3) {
    const std::size_t end = text.find('\n');
    if (auto version = nubo::update::parseVersion(text.substr(0, end))) {
      const auto again = nubo::update::parseVersion(version->text());
      if (!again || *again != *version || again->text() != version->text()) std::abort();
      versions.push_back(std::move(*version));
    }
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }

  for (const Version& a : versions) {
    if (a != a) std::abort();
    for (const Version& b : versions) {
      if ((a < b) != (b > a) || ((a == b) != (b == a))) std::abort();
      for (const Version& c : versions) {
        if (a < b && b < c && !(a < c)) std::abort();
        if (a == b && b == c && a != c) std::abort();
      }
    }
  }
  return 0;
}
