#pragma once

#include <set>
#include <string>
#include <vector>

namespace nubo::storage::backups {

inline constexpr int kDailyKept = 7;
inline constexpr int kWeeklyKept = 4;
inline constexpr int kMonthlyKept = 12;

// Of the days that have backups ("YYYY-MM-DD"), those whose backups stay: the 7 newest days,
// the newest day of each of the 4 newest weeks (Monday to Sunday) and of each of the 12 newest
// months that have backups. Texts that are no date are kept: nothing unknown is deleted.
std::set<std::string> daysToKeep(const std::vector<std::string>& days);

}  // namespace nubo::storage::backups
