/*
 * Formats milliseconds since 1970 as UTC text by splitting them into whole seconds for the
 * calendar fields and a remainder for the fraction: 1500 gives "1970-01-01T00:00:01.500Z".
 */
#include "iso_time.h"

#include <chrono>
#include <ctime>

#include <fmt/format.h>

namespace nubo::sync::service {

std::string isoUtc(std::int64_t millis) {
  const std::time_t seconds = static_cast<std::time_t>(millis / 1000);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                     parts.tm_min, parts.tm_sec, millis % 1000);
}

std::string isoUtcNow() {
  // The clock's own tick may be finer, so it is cut to whole milliseconds.
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
  return isoUtc(now.count());
}

}  // namespace nubo::sync::service
