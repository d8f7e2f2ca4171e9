#include "sync/merge/order_key_gap.h"

#include <string_view>

namespace nubo::sync {
namespace {

constexpr std::string_view kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int kBase = 62;

int digitValue(char c) {
  auto at = kDigits.find(c);
  return at == std::string_view::npos ? 0 : static_cast<int>(at);
}

// Digits strictly between `lower` and `upper` (empty upper: open), never ending in "0"; the
// same midpoint rule the page's order keys use, so the keys look like the page's own.
std::string fractionBetween(std::string_view lower, std::string_view upper, bool upperOpen) {
  if (!upperOpen && !upper.empty()) {
    std::size_t common = 0;
    while (common < upper.size() && (common < lower.size() ? lower[common] : '0') == upper[common]) ++common;
    if (common > 0) {
      return std::string(upper.substr(0, common)) +
             fractionBetween(lower.substr(std::min(common, lower.size())), upper.substr(common), false);
    }
  }
  int low = lower.empty() ? 0 : digitValue(lower[0]);
  int high = upperOpen ? kBase : digitValue(upper[0]);
  if (high - low > 1) return std::string(1, kDigits[static_cast<std::size_t>((low + high + 1) / 2)]);
  if (!upperOpen && upper.size() > 1) return std::string(1, upper[0]);
  return std::string(1, kDigits[static_cast<std::size_t>(low)]) +
         fractionBetween(lower.empty() ? lower : lower.substr(1), {}, true);
}

}  // namespace

std::string keyJustAfter(const std::string& lower, const std::optional<std::string>& upper) {
  // When upper does not extend lower, they differ inside lower, so anything appended stays
  // below upper.
  if (!upper || upper->compare(0, lower.size(), lower) != 0 || upper->size() == lower.size()) {
    return lower + fractionBetween({}, {}, true);
  }
  return lower + fractionBetween({}, std::string_view(*upper).substr(lower.size()), false);
}

}  // namespace nubo::sync
