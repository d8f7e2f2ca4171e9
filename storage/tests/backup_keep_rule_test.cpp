#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "storage/backups/keep_rule.h"

namespace nubo::storage::backups {
namespace {

using namespace std::chrono;

std::string text(sys_days day) {
  const year_month_day date(day);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", int(date.year()), unsigned(date.month()), unsigned(date.day()));
  return buffer;
}

// A year of days with one backup each, the rule applied after each new one as the program does:
// what is left at the end, and that nothing once dropped ever comes back.
TEST(BackupKeepRule, AYearOfDailyBackupsLeavesSevenDaysFourWeeksAndTwelveMonths) {
  std::vector<std::string> present;
  const sys_days first = year(2026) / January / 1;  // a Thursday
  for (int offset = 0; offset < 366; ++offset) {
    present.push_back(text(first + days(offset)));
    const auto kept = daysToKeep(present);
    std::erase_if(present, [&kept](const std::string& day) { return !kept.contains(day); });
    ASSERT_LE(present.size(), std::size_t{7 + 4 + 12});
  }
  // The last day is 2027-01-01 (a Friday).
  EXPECT_EQ(present, (std::vector<std::string>{
                         // the newest day of the 12 newest months: February to December 2026, and January 2027
                         "2026-02-28", "2026-03-31", "2026-04-30", "2026-05-31", "2026-06-30", "2026-07-31",
                         "2026-08-31", "2026-09-30", "2026-10-31", "2026-11-30",
                         // the newest day of each of the 4 newest weeks (Sundays, and this Friday)
                         "2026-12-13", "2026-12-20",
                         // the 7 newest days; 2026-12-27 ends its week and 2026-12-31 its month
                         "2026-12-26", "2026-12-27", "2026-12-28", "2026-12-29", "2026-12-30", "2026-12-31",
                         "2027-01-01"}));
}

TEST(BackupKeepRule, CountsOnlyPeriodsThatHaveBackupsAndKeepsWhatItCannotRead) {
  struct Case {
    std::vector<std::string> days;
    std::set<std::string> kept;
  };
  const std::vector<Case> cases = {
      {{}, {}},
      // Sparse use: every day stays while fewer than seven exist.
      {{"2026-01-05", "2025-06-01", "2024-12-31"}, {"2026-01-05", "2025-06-01", "2024-12-31"}},
      // Two in one week beyond the newest seven: only the newer of them is its week's.
      {{"2026-03-01", "2026-02-27", "2026-02-20", "2026-02-19", "2026-02-18", "2026-02-17", "2026-02-16",
        "2026-02-12", "2026-02-11"},
       {"2026-03-01", "2026-02-27", "2026-02-20", "2026-02-19", "2026-02-18", "2026-02-17", "2026-02-16",
        "2026-02-12"}},
      {{"not-a-date", "2026-02-30"}, {"not-a-date", "2026-02-30"}},
  };
  for (const auto& [days, kept] : cases) EXPECT_EQ(daysToKeep(days), kept) << ::testing::PrintToString(days);
}

}  // namespace
}  // namespace nubo::storage::backups
