#pragma once

#include <sqlite3.h>

#include "host/bridge/service.h"

namespace nubo::storage {

// The JSON value of one column of the current row, chosen by the storage class of the value
// itself, not by the column's declared type: NULL is null, INTEGER a 64-bit integer, REAL a
// number (null when not finite), TEXT a string (null when not valid UTF-8), BLOB a list of
// its bytes.
bridge::Json columnValue(sqlite3_stmt* statement, int column);

// The current row as an object keyed by result column name. A later column whose name repeats
// an earlier one overwrites its value.
bridge::Json rowObject(sqlite3_stmt* statement);

}  // namespace nubo::storage
