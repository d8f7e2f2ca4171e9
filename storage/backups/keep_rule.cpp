/*
 * Chooses the days to keep by passing one newest-first list through three rules, by day, week and
 * month, which all add to the same set. A day stays if any rule picks it, and one day can satisfy
 * several. Only periods that have a backup count, so gaps use up no places and the current date
 * plays no part.
 */
#include "storage/backups/keep_rule.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>

namespace nubo::storage::backups {
namespace {

std::optional<std::chrono::sys_days> parseDay(const std::string& text) {
  int year = 0;
  unsigned month = 0;
  unsigned day = 0;
  char end = 0;
  // The %c catches trailing text: "2026-6-01x" has ten characters but converts four items, so it
  // is refused.
  if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2u-%2u%c", &year, &month, &day, &end) != 3) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
  if (!date.ok()) return std::nullopt;
  return std::chrono::sys_days(date);
}

// The newest day of each of the `count` newest periods; `days` runs newest first.
void keepNewestPerPeriod(const std::vector<std::pair<std::chrono::sys_days, std::string>>& days, int count,
                         const std::function<long(std::chrono::sys_days)>& period, std::set<std::string>& kept) {
  std::optional<long> last;
  int periods = 0;
  for (const auto& [day, text] : days) {
    if (periods == count) return;
    const long current = period(day);
    // Compares with the previous period only, which is enough because sorted days keep each period
    // together.
    if (last == current) continue;
    last = current;
    ++periods;
    kept.insert(text);
  }
}

}  // namespace

std::set<std::string> daysToKeep(const std::vector<std::string>& texts) {
  std::set<std::string> kept;
  std::vector<std::pair<std::chrono::sys_days, std::string>> days;
  for (const auto& text : texts) {
    if (auto day = parseDay(text)) {
      days.emplace_back(*day, text);
    } else {
      kept.insert(text);
    }
  }
  std::sort(days.begin(), days.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  // Removes only neighbouring duplicates, so it must follow the sort.
  days.erase(std::unique(days.begin(), days.end()), days.end());

  keepNewestPerPeriod(days, kDailyKept, [](std::chrono::sys_days day) { return long(day.time_since_epoch().count()); }, kept);
  // Weeks counted from a Monday: 1970-01-05 was one.
  keepNewestPerPeriod(
      days, kWeeklyKept,
      [](std::chrono::sys_days day) {
        const long sinceMonday = long((day - std::chrono::sys_days(std::chrono::year(1970) / 1 / 5)).count());
        // Division rounds toward zero, so days before the start need the shift: 1970-01-04 is -1
        // and gives week -1, where plain -1 / 7 would put it in week 0.
        return sinceMonday >= 0 ? sinceMonday / 7 : (sinceMonday - 6) / 7;
      },
      kept);
  keepNewestPerPeriod(
      days, kMonthlyKept,
      [](std::chrono::sys_days day) {
        const std::chrono::year_month_day date(day);
        // Numbers months across years: December 2025 is 24312, January 2026 is 24313.
        return long(int(date.year())) * 12 + long(unsigned(date.month()));
      },
      kept);
  return kept;
}

}  // namespace nubo::storage::backups
