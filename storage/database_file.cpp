/*
 * Creates the database file by opening it with the create flag and switching its journal mode.
 */
#include "storage/database_file.h"

#include "storage/sqlite_support.h"

namespace nubo::storage {

std::expected<void, bridge::Failure> createWalDatabase(const std::filesystem::path& file) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // Owned before the result is checked, because SQLite can return a handle even when opening
  // fails.
  DatabaseHandle db(raw);
  if (rc != SQLITE_OK) {
    return std::unexpected(raw != nullptr ? databaseError(raw) : databaseError(rc, sqlite3_errstr(rc)));
  }
  return runScript(raw, "PRAGMA journal_mode = WAL");
}

}  // namespace nubo::storage
