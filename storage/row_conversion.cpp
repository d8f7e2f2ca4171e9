/*
 * Turns the row a statement currently stands on into a JSON object, reading each column by the
 * type of the stored value.
 */
#include "storage/row_conversion.h"

#include <cmath>
#include <string_view>

#include "storage/utf8.h"

namespace nubo::storage {

bridge::Json columnValue(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
      return static_cast<std::int64_t>(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT: {
      const double number = sqlite3_column_double(statement, column);
      // JSON has no form for infinity, which SQLite can store.
      return std::isfinite(number) ? bridge::Json(number) : bridge::Json(nullptr);
    }
    case SQLITE_TEXT: {
      // The text is fetched before its length, so that the length counts UTF-8 bytes; building the
      // view by length keeps embedded zero bytes.
      const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      const std::string_view text(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
      return isValidUtf8(text) ? bridge::Json(text) : bridge::Json(nullptr);
    }
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement, column));
      const int size = sqlite3_column_bytes(statement, column);
      bridge::Json list = bridge::Json::array();
      list.get_ref<bridge::Json::array_t&>().reserve(static_cast<std::size_t>(size));
      // An empty blob has a null pointer and size 0, so the loop never reads it and the list is
      // [].
      for (int i = 0; i < size; ++i) list.push_back(bytes[i]);
      return list;
    }
    default:
      return nullptr;
  }
}

bridge::Json rowObject(sqlite3_stmt* statement) {
  bridge::Json row = bridge::Json::object();
  const int count = sqlite3_column_count(statement);
  for (int column = 0; column < count; ++column) {
    const char* name = sqlite3_column_name(statement, column);
    // For `SELECT 1 AS a, 2 AS a` the object holds only a, with the value 2.
    row[name != nullptr ? name : ""] = columnValue(statement, column);
  }
  return row;
}

}  // namespace nubo::storage
