#pragma once

#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

// Semantic versions (2.0.0 syntax) with the precedence the update check uses.
namespace nubo::update {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> preRelease;
  std::vector<std::string> build;

  std::string text() const;
};

std::expected<Version, std::string> parseVersion(std::string_view text);

// Major, minor and patch as numbers; then the pre-release (a version without one ranks
// above the same version with one); then, as a last tie-break, the build metadata (a
// version without it ranks below the same version with it).
std::strong_ordering compare(const Version& a, const Version& b);

inline bool operator==(const Version& a, const Version& b) { return compare(a, b) == 0; }
inline std::strong_ordering operator<=>(const Version& a, const Version& b) { return compare(a, b); }

}  // namespace nubo::update
