#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "storage/prepared_query.h"
#include "storage/sqlite_support.h"
#include "storage/statement_cache.h"

namespace nubo::storage {

// One open SQLite connection to a database file, with the settings every connection of the
// program shares: foreign keys enforced, a 5-second wait for locks held by other connections,
// and a cache of prepared statements. Used by one thread at a time.
class Connection {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kBusyTimeoutMs = 5000;

  // Opens an existing database file. Reads its header once, so that a file that is not a
  // database fails here, and leaves the file as it was.
  static std::expected<std::unique_ptr<Connection>, bridge::Failure> open(const std::filesystem::path& file);

  sqlite3* handle() const { return db_.get(); }
  PreparedQuery& prepare(std::string_view sql) { return statements_.get(sql); }
  Clock::time_point openedAt() const { return openedAt_; }

  // Ends a transaction a statement left open (a "BEGIN" sent on its own), so that a connection
  // never returns to its pool holding locks or uncommitted changes. False when it cannot.
  bool endOpenTransaction() noexcept;

 private:
  explicit Connection(DatabaseHandle db);

  DatabaseHandle db_;  // declared first: the cached statements are finalized before it closes
  StatementCache statements_;
  Clock::time_point openedAt_;
};

}  // namespace nubo::storage
