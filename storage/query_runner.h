#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "bridge/service.h"
#include "storage/connection.h"

namespace nubo::storage {

struct ExecuteResult {
  std::uint64_t rowsAffected = 0;  // summed over the statements of the text
  std::int64_t lastInsertId = 0;   // of the connection, as SQLite keeps it
};

// Runs every statement of `query` on `connection` with `values` bound (a JSON list), each in
// autocommit unless the text itself opens a transaction.
std::expected<ExecuteResult, bridge::Failure> executeQuery(Connection& connection, std::string_view query,
                                                           const bridge::Json& values);

// The same, writing every result row of every statement, in the order SQLite returns them, to
// `out` as the JSON text of the list of rows (see row_json_writer.h).
bridge::Written selectRows(Connection& connection, std::string_view query, const bridge::Json& values,
                           std::string& out);

}  // namespace nubo::storage
