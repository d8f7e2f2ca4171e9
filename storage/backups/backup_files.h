#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sqlite3.h>

namespace nubo::storage::backups {

// One backup file in the backup folder. Its name carries the local day it was made
// ("nubo-2026-06-01.db"), and for a database a restore replaced, the time too
// ("nubo-2026-06-01-103000-replaced.db").
struct BackupFile {
  std::string name;
  std::string day;
  bool replaced = false;
};

// The name of the daily backup of `day`, and of the database replaced at `day` and `time` ("HHMMSS").
std::string dailyName(const std::string& day);
std::string replacedName(const std::string& day, const std::string& time);

// What a name says, or nothing for a name that is no backup (a partial copy among them).
std::optional<BackupFile> parseBackupName(const std::string& name);

// The backups in the folder, newest day first; a missing folder has none.
std::vector<BackupFile> listBackups(const std::filesystem::path& folder);

// Copies the database consistently, while others may write to it, into `folder/name`: through
// SQLite's online backup into a partial file, which is checked and made to stand alone before
// it is renamed. The name appears only when the copy is complete and sound. Answers the error text.
std::expected<void, std::string> copyDatabase(const std::filesystem::path& database, const std::filesystem::path& folder,
                                             const std::string& name);

// Removes partial copies an interrupted backup left behind, and the backups of days the keep
// rule no longer keeps.
void pruneBackups(const std::filesystem::path& folder);

// The number of tasks a backup holds, or nothing when it cannot be read.
std::optional<long> countTasks(const std::filesystem::path& backup);

// Makes the live database hold what the backup holds, in one write transaction on the live
// file that every other connection sees at once or not at all. The backup is checked first.
std::expected<void, std::string> restoreInto(const std::filesystem::path& database, const std::filesystem::path& backup);

// Empties the sync tables of a database about to replace the live one (see restoreInto), so the
// device starts sync again as a new device; a database without them is left alone.
std::expected<void, std::string> forgetSyncHistory(sqlite3* db);

}  // namespace nubo::storage::backups
