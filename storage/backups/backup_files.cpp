#include "storage/backups/backup_files.h"

#include <algorithm>
#include <regex>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "storage/backups/keep_rule.h"
#include "storage/connection.h"
#include "storage/sqlite_support.h"

namespace nubo::storage::backups {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPartialSuffix = ".partial";

std::string sqliteText(sqlite3* db) { return sqlite3_errmsg(db); }

std::expected<DatabaseHandle, std::string> openFile(const fs::path& file, int flags) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  DatabaseHandle db(raw);
  if (rc != SQLITE_OK) return std::unexpected("cannot open " + file.string() + ": " + (raw ? sqliteText(raw) : sqlite3_errstr(rc)));
  sqlite3_busy_timeout(raw, Connection::kBusyTimeoutMs);
  return db;
}

// The first column of the first row of a one-value query, as text.
std::optional<std::string> value(sqlite3* db, const char* sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return std::nullopt;
  StatementHandle statement(raw);
  if (sqlite3_step(raw) != SQLITE_ROW) return std::nullopt;
  const auto* text = sqlite3_column_text(raw, 0);
  return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

std::expected<void, std::string> copyPages(sqlite3* from, sqlite3* to) {
  sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
  if (!backup) return std::unexpected(sqliteText(to));
  // All pages in one step: a copy of one moment, taken under a read transaction that, in
  // write-ahead-log mode, lets the program's writes go on meanwhile.
  int rc = SQLITE_OK;
  do {
    rc = sqlite3_backup_step(backup, -1);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(20);
  } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
  sqlite3_backup_finish(backup);
  if (rc != SQLITE_DONE) return std::unexpected(std::string("backup: ") + sqlite3_errstr(rc));
  return {};
}

std::expected<void, std::string> checkSound(sqlite3* db, const std::string& what) {
  const auto check = value(db, "PRAGMA quick_check");
  if (check != "ok") return std::unexpected(what + " fails its check: " + check.value_or(sqliteText(db)));
  return {};
}

void syncFile(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string dailyName(const std::string& day) { return "nubo-" + day + ".db"; }

std::string replacedName(const std::string& day, const std::string& time) {
  return "nubo-" + day + "-" + time + "-replaced.db";
}

std::optional<BackupFile> parseBackupName(const std::string& name) {
  static const std::regex pattern(R"(nubo-(\d{4}-\d\d-\d\d)(-\d{6}-replaced)?\.db)");
  std::smatch match;
  if (!std::regex_match(name, match, pattern)) return std::nullopt;
  return BackupFile{name, match[1].str(), match[2].matched};
}

std::vector<BackupFile> listBackups(const fs::path& folder) {
  std::vector<BackupFile> found;
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    if (!entry->is_regular_file(error)) continue;
    if (auto backup = parseBackupName(entry->path().filename().string())) found.push_back(*backup);
  }
  std::sort(found.begin(), found.end(), [](const BackupFile& a, const BackupFile& b) { return a.name > b.name; });
  return found;
}

std::expected<void, std::string> copyDatabase(const fs::path& database, const fs::path& folder, const std::string& name) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return std::unexpected("cannot create " + folder.string() + ": " + error.message());
  const fs::path partial = folder / (name + std::string(kPartialSuffix));
  fs::remove(partial, error);
  auto fail = [&partial](std::string why) {
    std::error_code ignored;
    fs::remove(partial, ignored);
    return std::unexpected(std::move(why));
  };
  {
    auto source = openFile(database, SQLITE_OPEN_READONLY);
    if (!source) return fail(source.error());
    auto copy = openFile(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!copy) return fail(copy.error());
    if (auto copied = copyPages(source->get(), copy->get()); !copied) return fail(copied.error());
    // A backup stands alone in one file: no write-ahead log beside it.
    if (value(copy->get(), "PRAGMA journal_mode = DELETE") != "delete") return fail("cannot make " + name + " stand alone");
    if (auto sound = checkSound(copy->get(), name); !sound) return fail(sound.error());
  }
  syncFile(partial);
  fs::rename(partial, folder / name, error);
  if (error) return fail("cannot name " + name + ": " + error.message());
  syncFile(folder);
  return {};
}

void pruneBackups(const fs::path& folder) {
  std::error_code error;
  std::vector<BackupFile> backups;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.ends_with(kPartialSuffix) && parseBackupName(name.substr(0, name.size() - kPartialSuffix.size()))) {
      std::error_code ignored;
      fs::remove(entry->path(), ignored);
    } else if (auto backup = parseBackupName(name)) {
      backups.push_back(*backup);
    }
  }
  std::vector<std::string> days;
  for (const auto& backup : backups) days.push_back(backup.day);
  const auto kept = daysToKeep(days);
  for (const auto& backup : backups) {
    if (kept.contains(backup.day)) continue;
    std::error_code ignored;
    fs::remove(folder / backup.name, ignored);
  }
}

std::optional<long> countTasks(const fs::path& backup) {
  auto db = openFile(backup, SQLITE_OPEN_READONLY);
  if (!db) return std::nullopt;
  const auto count = value(db->get(), "SELECT count(*) FROM tasks");
  if (!count) return std::nullopt;
  return std::stol(*count);
}

std::expected<void, std::string> restoreInto(const fs::path& database, const fs::path& backup) {
  auto source = openFile(backup, SQLITE_OPEN_READONLY);
  if (!source) return std::unexpected(source.error());
  if (auto sound = checkSound(source->get(), backup.filename().string()); !sound) return std::unexpected(sound.error());
  // The restored rows are prepared in memory first, so that the live file changes in one step.
  auto prepared = openFile(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY);
  if (!prepared) return std::unexpected(prepared.error());
  if (auto copied = copyPages(source->get(), prepared->get()); !copied) return std::unexpected(copied.error());
  if (auto forgot = forgetSyncHistory(prepared->get()); !forgot) return std::unexpected(forgot.error());
  auto live = openFile(database, SQLITE_OPEN_READWRITE);
  if (!live) return std::unexpected(live.error());
  // The backup API writes every page of the live file within one write transaction; the
  // program's other connections wait for it on their busy timeout and then read the whole result.
  return copyPages(prepared->get(), live->get());
}

std::expected<void, std::string> forgetSyncHistory(sqlite3* db) {
  // The sync tables record which numbered batches this device has already published and which
  // of the other devices' it applied. A backup's copy of them is out of date: the device would
  // publish new changes under numbers it used before, and the other devices, which have those
  // numbers, would never read them. Emptied, they make the device start again as a new device
  // (a new id, its rows recorded afresh, the others' batches read again from the start).
  const char* const statements[] = {"BEGIN IMMEDIATE", "DELETE FROM sync_state", "DELETE FROM sync_captured", "DELETE FROM sync_fields",
                                    "DELETE FROM sync_outbox", "DELETE FROM sync_outgoing", "DELETE FROM sync_applied",
                                    "DELETE FROM sync_superseded", "DELETE FROM sync_conflicts", "COMMIT"};
  // A backup older than the sync tables has nothing to forget.
  if (value(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'sync_state'") != "1") return {};
  for (const char* statement : statements) {
    if (sqlite3_exec(db, statement, nullptr, nullptr, nullptr) != SQLITE_OK) {
      std::string text = sqliteText(db);
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      return std::unexpected("cannot reset the sync history of the restored database: " + text);
    }
  }
  return {};
}

}  // namespace nubo::storage::backups
