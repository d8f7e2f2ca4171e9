#include "storage/prepared_query.h"

#include <utility>

namespace nubo::storage {

PreparedQuery::PreparedQuery(sqlite3* db, std::string sql) : db_(db), sql_(std::move(sql)) {}

std::expected<sqlite3_stmt*, bridge::Failure> PreparedQuery::statement(std::size_t index) {
  while (index >= statements_.size() && !complete_) {
    const char* start = sql_.data() + preparedUpTo_;
    const char* tail = nullptr;
    sqlite3_stmt* raw = nullptr;
    const int rc =
        sqlite3_prepare_v3(db_, start, static_cast<int>(sql_.size() - preparedUpTo_ + 1),  // with the terminating zero
                           SQLITE_PREPARE_PERSISTENT, &raw, &tail);
    if (rc != SQLITE_OK) return std::unexpected(databaseError(db_));
    const std::size_t next = static_cast<std::size_t>(tail - sql_.data());
    // No statement with the tail moving on is an empty statement (a lone ";"); no statement
    // without progress is the end of the text (only blanks or comments remain).
    if (raw != nullptr) {
      statements_.emplace_back(raw);
    } else if (next == preparedUpTo_) {
      complete_ = true;
    }
    preparedUpTo_ = next;
    if (preparedUpTo_ >= sql_.size()) complete_ = true;
  }
  if (index < statements_.size()) return statements_[index].get();
  return nullptr;
}

void PreparedQuery::reset() noexcept {
  for (const auto& statement : statements_) {
    sqlite3_reset(statement.get());
    sqlite3_clear_bindings(statement.get());
  }
}

}  // namespace nubo::storage
