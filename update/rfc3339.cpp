/*
 * Converts between RFC 3339 text and DateTime. Parsing moves a Reader through the text once, from
 * left to right, checking each field's range as soon as it is read, and the first failure ends it.
 * Formatting is the reverse, but it normalises: a lower-case "t" or "z" comes back in upper case
 * and a zero offset as "Z". The offset is stored beside the local time and never applied to it.
 */
#include "rfc3339.h"

#include <fmt/format.h>

namespace nubo::update {
namespace {

// A cursor over text it does not own. The position moves only past accepted characters, so error
// offsets point at the first one that did not fit.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool atEnd() const { return at_ == text_.size(); }
  // The end reads as '\0', which matches none of the characters the parser looks for.
  char peek() const { return atEnd() ? '\0' : text_[at_]; }

  // Wants exactly `count` digits: in "2026-1-02" the month takes "1" and then fails at offset 6.
  std::expected<int, std::string> digits(std::size_t count, std::string_view what) {
    int value = 0;
    for (std::size_t i = 0; i < count; ++i, ++at_) {
      if (atEnd() || text_[at_] < '0' || text_[at_] > '9') {
        return std::unexpected(fmt::format("expected the {} at offset {}", what, at_));
      }
      value = value * 10 + (text_[at_] - '0');
    }
    return value;
  }

  std::expected<void, std::string> expect(std::string_view choices, std::string_view what) {
    if (atEnd() || choices.find(text_[at_]) == std::string_view::npos) {
      return std::unexpected(fmt::format("expected {} at offset {}", what, at_));
    }
    ++at_;
    return {};
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// 2024 and 2000 are leap years, 1900 is not.
bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, since it indexes the table; the parser has checked it before calling.
int daysInMonth(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// A reading error passes through unchanged; only a number that was read can be out of range.
std::expected<int, std::string> inRange(std::expected<int, std::string> value, int low, int high, std::string_view what) {
  if (value && (*value < low || *value > high)) return std::unexpected(fmt::format("the {} is out of range", what));
  return value;
}

}  // namespace

std::expected<DateTime, std::string> parseRfc3339(std::string_view text) {
  Reader in(text);
  DateTime time;
  auto fail = [](const std::string& error) { return std::unexpected(error); };
  auto field = [&](int& out, std::size_t digits, int low, int high, std::string_view what) -> std::expected<void, std::string> {
    auto value = inRange(in.digits(digits, what), low, high, what);
    if (!value) return std::unexpected(value.error());
    out = *value;
    return {};
  };
  std::expected<void, std::string> step;
  if (!(step = field(time.year, 4, 0, 9999, "year"))) return fail(step.error());
  if (!(step = in.expect("-", "\"-\""))) return fail(step.error());
  if (!(step = field(time.month, 2, 1, 12, "month"))) return fail(step.error());
  if (!(step = in.expect("-", "\"-\""))) return fail(step.error());
  // Needs the year and month already stored: February 29 is accepted for 2024 and refused for
  // 2026.
  if (!(step = field(time.day, 2, 1, daysInMonth(time.year, time.month), "day"))) return fail(step.error());
  if (!(step = in.expect("Tt", "\"T\" between date and time"))) return fail(step.error());
  if (!(step = field(time.hour, 2, 0, 23, "hour"))) return fail(step.error());
  if (!(step = in.expect(":", "\":\""))) return fail(step.error());
  if (!(step = field(time.minute, 2, 0, 59, "minute"))) return fail(step.error());
  if (!(step = in.expect(":", "\":\""))) return fail(step.error());
  if (!(step = field(time.second, 2, 0, 59, "second"))) return fail(step.error());
  if (in.peek() == '.') {
    (void)in.expect(".", "\".\"");
    // Without this test the loop below would accept a point with no digits after it.
    if (in.peek() < '0' || in.peek() > '9') return fail("expected a digit after the decimal point");
    // Each digit is worth a tenth of the one before: ".25" gives 2 * 100,000,000 + 5 * 10,000,000
    // = 250,000,000. The digit read cannot fail, because peek() has just seen one.
    for (std::uint32_t scale = 100'000'000; in.peek() >= '0' && in.peek() <= '9'; scale /= 10) {
      time.nanosecond += static_cast<std::uint32_t>(*in.digits(1, "fraction")) * scale;  // digits past the ninth drop out
    }
  }
  if (in.peek() == 'Z' || in.peek() == 'z') {
    (void)in.expect("Zz", "\"Z\"");
  } else {
    // Anything but "-" counts as plus for now; the next line refuses characters that are not a
    // sign.
    int sign = in.peek() == '-' ? -1 : 1;
    if (!(step = in.expect("+-", "an offset such as \"Z\" or \"+09:00\""))) return fail(step.error());
    int hours = 0, minutes = 0;
    if (!(step = field(hours, 2, 0, 23, "offset hour"))) return fail(step.error());
    if (!(step = in.expect(":", "\":\""))) return fail(step.error());
    if (!(step = field(minutes, 2, 0, 59, "offset minute"))) return fail(step.error());
    // The sign covers the minutes too: "-05:30" gives -(5 * 60 + 30) = -330.
    time.offsetMinutes = sign * (hours * 60 + minutes);
  }
  if (!in.atEnd()) return fail("unexpected text after the date-time");
  return time;
}

std::string formatRfc3339(const DateTime& time) {
  std::string text = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", time.year, time.month, time.day, time.hour,
                                 time.minute, time.second);
  if (time.nanosecond != 0) {
    // Padding to nine digits keeps leading zeros: 5,000,000 becomes "005000000" and is cut to
    // ".005". The caller's test for zero guarantees a digit to stop at.
    std::string fraction = fmt::format("{:09}", time.nanosecond);
    text += "." + fraction.substr(0, fraction.find_last_not_of('0') + 1);
  }
  if (time.offsetMinutes == 0) return text + "Z";
  // Splits the magnitude and writes the sign apart, because -30 minutes has zero hours that could
  // not carry it: the result is "-00:30".
  int offset = time.offsetMinutes < 0 ? -time.offsetMinutes : time.offsetMinutes;
  return text + fmt::format("{}{:02}:{:02}", time.offsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
}

}  // namespace nubo::update
