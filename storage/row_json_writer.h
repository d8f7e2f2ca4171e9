#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

namespace nubo::storage {

// Writes result rows as the JSON text of a list of objects, straight from the statement's
// columns. A row is an object keyed by result column name, in the order of the result
// columns; a later column whose name repeats an earlier one gives its value to the earlier
// one's place. Each value is chosen by the storage class of the value itself, not by the
// column's declared type: NULL is null, INTEGER a 64-bit integer, REAL a number (null when not
// finite), TEXT a string (null when not well-formed UTF-8), BLOB a list of its bytes.
class RowJsonWriter {
 public:
  // Starts the list at the end of `out`, which must outlive the writer.
  explicit RowJsonWriter(std::string& out);

  // Appends the statement's current row.
  void append(sqlite3_stmt* statement);

  // Ends the list.
  void finish();

 private:
  struct Member {
    std::string key;  // the name as JSON text with its colon
    int column;       // where the value comes from
  };

  // The members of rows of `statement`, worked out once for all its rows.
  void layOut(sqlite3_stmt* statement);

  std::string& out_;
  sqlite3_stmt* laidOutFor_ = nullptr;
  std::vector<Member> members_;
  bool first_ = true;
};

}  // namespace nubo::storage
