#pragma once

#include <sqlite3.h>

#include <expected>
#include <memory>
#include <string>
#include <string_view>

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

// "error returned from database: (code: C) message": the text every SQLite failure reaches
// the UI with. C is the extended result code, the most specific one SQLite reports.
std::string databaseError(int code, std::string_view message);

// The same text for the latest failure on `db`.
std::string databaseError(sqlite3* db);

// Runs every statement of `sql` in order, stopping at the first failure.
std::expected<void, std::string> runScript(sqlite3* db, const std::string& sql);

}  // namespace nubo::storage
