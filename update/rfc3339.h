#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

// RFC 3339 date-times: the publication time of a release.
namespace nubo::update {

struct DateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::uint32_t nanosecond = 0;
  int offsetMinutes = 0;  // east of UTC
};

std::expected<DateTime, std::string> parseRfc3339(std::string_view text);

// "T" between date and time, the fraction without trailing zeros, "Z" for a zero offset.
std::string formatRfc3339(const DateTime& time);

}  // namespace nubo::update
