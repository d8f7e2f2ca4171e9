/*
 * Parses semantic versions, writes them back as text and puts them in a total order.
 * parseVersion() cuts the text into core, pre-release and build metadata and hands the pieces to
 * the number and identifier parsers, passing on the first error. compare() goes through the same
 * three pieces in that order and stops at the first difference. Identifiers stay text, so
 * Version::text() gives back what was parsed.
 */
#include "version.h"

#include <algorithm>
#include <charconv>
#include <fmt/format.h>
#include <tuple>

namespace nubo::update {
namespace {

// An empty text does not count as digits, which is how parseNumber() refuses the gap in "1..0".
bool isDigits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

bool isIdentifierChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

std::expected<std::uint64_t, std::string> parseNumber(std::string_view text, std::string_view what) {
  if (!isDigits(text)) return std::unexpected(fmt::format("invalid {} version number \"{}\"", what, text));
  // "0" itself is fine; "01" is not, so each number has just one spelling.
  if (text.size() > 1 && text[0] == '0') {
    return std::unexpected(fmt::format("invalid leading zero in {} version number \"{}\"", what, text));
  }
  std::uint64_t value = 0;
  // The text is known to be digits, so the only failure left is a value above 2^64 - 1.
  if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc{}) {
    return std::unexpected(fmt::format("value of {} version number exceeds the largest number", what));
  }
  return value;
}

// Keeps empty parts: "a..b" gives "a", "" and "b", and an empty text gives one empty part.
// parseIdentifiers() relies on this to refuse "1.0.0-" and "1.0.0-a..b". The parts are views into
// `text` and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

std::expected<std::vector<std::string>, std::string> parseIdentifiers(std::string_view text, std::string_view what,
                                                                      bool numericWithoutLeadingZero) {
  std::vector<std::string> identifiers;
  for (std::string_view part : split(text, '.')) {
    if (part.empty()) return std::unexpected(fmt::format("empty identifier segment in {}", what));
    if (!std::ranges::all_of(part, isIdentifierChar)) {
      return std::unexpected(fmt::format("unexpected character in {} \"{}\"", what, part));
    }
    // Applies to pre-releases only: "-01" is refused while "+01" is accepted. "0" and mixed
    // identifiers such as "0a" pass in both.
    if (numericWithoutLeadingZero && isDigits(part) && part.size() > 1 && part[0] == '0') {
      return std::unexpected(fmt::format("invalid leading zero in {} identifier \"{}\"", what, part));
    }
    identifiers.emplace_back(part);
  }
  return identifiers;
}

// Identifiers one by one: numeric ones as numbers and below alphanumeric ones, alphanumeric
// ones by their bytes; a list that is a prefix of the other ranks lower.
std::strong_ordering compareIdentifiers(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    bool aNumeric = isDigits(a[i]), bNumeric = isDigits(b[i]);
    std::strong_ordering order = std::strong_ordering::equal;
    if (aNumeric && bNumeric) {
      // Leading zeros are only possible in build metadata; compare lengths without them first.
      auto stripped = [](std::string_view s) { return s.substr(std::min(s.find_first_not_of('0'), s.size())); };
      // Comparing digit texts avoids overflow, as identifiers have no length limit. Without
      // leading zeros the longer number is the larger, so "10" beats "9" by length; at equal
      // length text order is number order. An identifier of zeros alone is stripped to nothing.
      std::string_view x = stripped(a[i]), y = stripped(b[i]);
      order = x.size() != y.size() ? x.size() <=> y.size() : x.compare(y) <=> 0;
      // Equal values are ranked by their zeros, "7" below "007", so that only identical
      // identifiers compare as equal.
      if (order == 0) order = a[i].size() <=> b[i].size();
    } else if (aNumeric != bNumeric) {
      order = aNumeric ? std::strong_ordering::less : std::strong_ordering::greater;
    } else {
      order = a[i].compare(b[i]) <=> 0;
    }
    if (order != 0) return order;
  }
  // All shared identifiers are equal here, so the shorter list is a prefix: "alpha" ranks below
  // "alpha.1".
  return a.size() <=> b.size();
}

}  // namespace

std::string Version::text() const {
  std::string out = fmt::format("{}.{}.{}", major, minor, patch);
  auto append = [&](char mark, const std::vector<std::string>& identifiers) {
    // The mark goes before the first identifier and dots before the others; an empty list adds
    // nothing, not even the mark.
    for (std::size_t i = 0; i < identifiers.size(); ++i) out += (i == 0 ? mark : '.') + identifiers[i];
  };
  append('-', preRelease);
  append('+', build);
  return out;
}

std::expected<Version, std::string> parseVersion(std::string_view text) {
  if (text.empty()) return std::unexpected("empty string, expected a semver version");
  Version version;
  // The core ends at the first '-' or '+'. "1.2.3-rc.1+b.5" splits into "1.2.3" and "-rc.1+b.5";
  // without either mark `rest` is empty and both lists stay empty.
  std::string_view core = text.substr(0, text.find_first_of("-+"));
  std::string_view rest = text.substr(core.size());
  auto numbers = split(core, '.');
  if (numbers.size() != 3) {
    return std::unexpected(fmt::format("unexpected version \"{}\": expected major.minor.patch", text));
  }
  constexpr std::string_view kNames[] = {"major", "minor", "patch"};
  std::uint64_t* fields[] = {&version.major, &version.minor, &version.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    auto number = parseNumber(numbers[i], kNames[i]);
    if (!number) return std::unexpected(number.error());
    *fields[i] = *number;
  }
  std::size_t plus = rest.find('+');
  if (rest.starts_with('-')) {
    // In "-rc.1+b.5" the plus is at 5, so four characters from 1 give "rc.1". Without a plus, npos
    // takes everything to the end.
    auto identifiers = parseIdentifiers(rest.substr(1, plus == std::string_view::npos ? plus : plus - 1), "pre-release", true);
    if (!identifiers) return std::unexpected(identifiers.error());
    version.preRelease = std::move(*identifiers);
  }
  // Only the first '+' separates; a second one is refused as an unexpected character. A hyphen
  // behind it belongs to the metadata, so "1.0.0+a-b" has no pre-release.
  if (plus != std::string_view::npos) {
    auto identifiers = parseIdentifiers(rest.substr(plus + 1), "build metadata", false);
    if (!identifiers) return std::unexpected(identifiers.error());
    version.build = std::move(*identifiers);
  }
  return version;
}

std::strong_ordering compare(const Version& a, const Version& b) {
  if (auto order = std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch); order != 0) return order;
  // Needs its own step, because compareIdentifiers() ranks an empty list lowest, whereas a release
  // must rank above its pre-releases.
  if (a.preRelease.empty() != b.preRelease.empty()) {
    return a.preRelease.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  if (auto order = compareIdentifiers(a.preRelease, b.preRelease); order != 0) return order;
  // Here the empty list does rank lowest: "1.0.0" comes before "1.0.0+7". Versions differing only
  // in build metadata are therefore not equal.
  return compareIdentifiers(a.build, b.build);
}

}  // namespace nubo::update
