#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "storage/sqlite_support.h"

namespace nubo::storage {

// The prepared form of one SQL text, which may hold several statements. Statements are
// prepared one at a time, as a run reaches them, because a later statement may refer to a
// table an earlier one creates. Once prepared they are kept for the next run of the same text.
class PreparedQuery {
 public:
  PreparedQuery(sqlite3* db, std::string sql);

  const std::string& sql() const { return sql_; }

  // The index-th statement of the text (from 0), or nullptr past the last one.
  std::expected<sqlite3_stmt*, bridge::Failure> statement(std::size_t index);

  // Resets every prepared statement and drops its bindings, so that no read transaction stays
  // open and no bound value outlives the request that supplied it.
  void reset() noexcept;

 private:
  sqlite3* db_;
  std::string sql_;
  std::vector<StatementHandle> statements_;
  std::size_t preparedUpTo_ = 0;  // offset in sql_ where the next statement starts
  bool complete_ = false;
};

}  // namespace nubo::storage
