#include "storage/sqlite_support.h"

namespace nubo::storage {

std::string databaseError(int code, std::string_view message) {
  std::string text = "error returned from database: (code: ";
  text += std::to_string(code);
  text += ") ";
  text += message;
  return text;
}

std::string databaseError(sqlite3* db) { return databaseError(sqlite3_extended_errcode(db), sqlite3_errmsg(db)); }

std::expected<void, std::string> runScript(sqlite3* db, const std::string& sql) {
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    return std::unexpected(databaseError(db));
  }
  return {};
}

}  // namespace nubo::storage
