/*
 * Turns SQLite result codes into bridge failures and runs multi-statement scripts, reporting a
 * failed script through the same conversion.
 */
#include "storage/sqlite_support.h"

namespace nubo::storage {

bridge::Failure databaseError(int code, std::string_view message) {
  std::string text = "error returned from database: (code: ";
  text += std::to_string(code);
  text += ") ";
  text += message;
  return bridge::Failure{bridge::FailureCode::sqlite, std::move(text), code, {}};
}

// Both calls read the connection's latest error, so call this before anything else uses `db`.
bridge::Failure databaseError(sqlite3* db) { return databaseError(sqlite3_extended_errcode(db), sqlite3_errmsg(db)); }

std::expected<void, bridge::Failure> runScript(sqlite3* db, const std::string& sql) {
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    return std::unexpected(databaseError(db));
  }
  return {};
}

}  // namespace nubo::storage
