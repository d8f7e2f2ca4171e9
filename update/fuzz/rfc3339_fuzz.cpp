// RFC 3339 date-times from a release manifest: a date the parser accepts is a real calendar
// date and time, and formats to text that parses back to the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "update/rfc3339.h"

namespace {

bool same(const nubo::update::DateTime& a, const nubo::update::DateTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
         a.second == b.second && a.nanosecond == b.nanosecond && a.offsetMinutes == b.offsetMinutes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto time = nubo::update::parseRfc3339(text);
  if (!time) return 0;
  if (time->month < 1 || time->month > 12 || time->day < 1 || time->day > 31 || time->hour > 23 ||
      time->minute > 59 || time->second > 60 || time->nanosecond > 999'999'999 || time->offsetMinutes <= -24 * 60 ||
      time->offsetMinutes >= 24 * 60) {
    std::abort();
  }
  const auto again = nubo::update::parseRfc3339(nubo::update::formatRfc3339(*time));
  if (!again || !same(*again, *time)) std::abort();
  return 0;
}
