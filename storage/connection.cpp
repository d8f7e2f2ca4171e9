#include "storage/connection.h"

#include <utility>

namespace nubo::storage {

std::expected<std::unique_ptr<Connection>, bridge::Failure> Connection::open(const std::filesystem::path& file) {
  sqlite3* raw = nullptr;
  // Each connection serves one request at a time, handed between threads by its pool, so
  // SQLite's per-connection mutex would only cost time.
  const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  DatabaseHandle db(raw);
  if (rc != SQLITE_OK) {
    return std::unexpected(raw != nullptr ? databaseError(raw) : databaseError(rc, sqlite3_errstr(rc)));
  }
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  if (auto ready = runScript(raw, "PRAGMA foreign_keys = ON; PRAGMA schema_version;"); !ready) {
    return std::unexpected(ready.error());
  }
  return std::unique_ptr<Connection>(new Connection(std::move(db)));
}

Connection::Connection(DatabaseHandle db) : db_(std::move(db)), statements_(db_.get()), openedAt_(Clock::now()) {}

bool Connection::endOpenTransaction() noexcept {
  if (sqlite3_get_autocommit(db_.get()) != 0) return true;
  return sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK &&
         sqlite3_get_autocommit(db_.get()) != 0;
}

}  // namespace nubo::storage
