/*
 * Writes result rows as JSON text directly from SQLite's columns, without building JSON values in
 * between. The constructor opens the list, append adds one row per call, and finish closes it, so
 * finish must be called once, after the last row. The keys are escaped once per statement and
 * reused for its following rows.
 */
#include "storage/row_json_writer.h"

#include <algorithm>
#include <string_view>

#include "bridge/json_text.h"

namespace nubo::storage {
namespace {

using bridge::appendJsonInteger;
using bridge::appendJsonNull;

void appendColumnValue(std::string& out, sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
      return appendJsonInteger(out, sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
      return bridge::appendJsonNumber(out, sqlite3_column_double(statement, column));
    case SQLITE_TEXT: {
      const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      const std::string_view text(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
      if (!bridge::appendJsonStringIfWellFormed(out, text)) appendJsonNull(out);
      return;
    }
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement, column));
      const int size = sqlite3_column_bytes(statement, column);
      out += '[';
      for (int i = 0; i < size; ++i) {
        if (i > 0) out += ',';
        // The bytes are unsigned, so 0xFF is written as 255.
        appendJsonInteger(out, bytes[i]);
      }
      out += ']';
      return;
    }
    default:
      return appendJsonNull(out);
  }
}

}  // namespace

RowJsonWriter::RowJsonWriter(std::string& out) : out_(out) { out_ += '['; }

void RowJsonWriter::append(sqlite3_stmt* statement) {
  // One text may hold several selects with different columns; a new statement pointer marks the
  // change. first_ is not reset with the layout, since the rows of all statements share one list.
  if (statement != laidOutFor_) layOut(statement);
  out_ += first_ ? "{" : ",{";
  first_ = false;
  for (std::size_t i = 0; i < members_.size(); ++i) {
    if (i > 0) out_ += ',';
    out_ += members_[i].key;
    appendColumnValue(out_, statement, members_[i].column);
  }
  out_ += '}';
}

void RowJsonWriter::finish() { out_ += ']'; }

void RowJsonWriter::layOut(sqlite3_stmt* statement) {
  members_.clear();
  std::vector<std::string_view> names;
  const int count = sqlite3_column_count(statement);
  for (int column = 0; column < count; ++column) {
    const char* raw = sqlite3_column_name(statement, column);
    const std::string_view name = raw != nullptr ? raw : "";
    const auto earlier = std::find(names.begin(), names.end(), name);
    if (earlier != names.end()) {
      // names and members_ share indexes. For `SELECT 1 AS a, 2 AS b, 3 AS a` the first member
      // moves to column 2 and the row reads {"a":3,"b":2}.
      members_[static_cast<std::size_t>(earlier - names.begin())].column = column;
      continue;
    }
    names.push_back(name);
    std::string key;
    bridge::appendJsonString(key, name);
    key += ':';
    members_.push_back({std::move(key), column});
  }
  laidOutFor_ = statement;
}

}  // namespace nubo::storage
