#pragma once

#include <sqlite3.h>

#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "bridge/failure.h"

// Thin helpers over SQLite's C interface that every part of the storage service shares.
namespace nubo::storage {

struct CloseDatabase {
  void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
using DatabaseHandle = std::unique_ptr<sqlite3, CloseDatabase>;

struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// A SQLite failure, carrying the extended result code C, the most specific one SQLite reports,
// and told as "error returned from database: (code: C) message".
bridge::Failure databaseError(int code, std::string_view message);

// The same for the latest failure on `db`.
bridge::Failure databaseError(sqlite3* db);

// Runs every statement of `sql` in order, stopping at the first failure.
std::expected<void, bridge::Failure> runScript(sqlite3* db, const std::string& sql);

}  // namespace nubo::storage
