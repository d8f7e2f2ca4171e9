#include "storage/query_runner.h"

#include <cstddef>

#include "storage/parameter_binding.h"
#include "storage/row_json_writer.h"

namespace nubo::storage {
namespace {

// Every statement of a run is reset and loses its bindings as the run ends, however it ends,
// so that a finished SELECT holds no read snapshot and no binding points into a gone request.
class ResetOnExit {
 public:
  explicit ResetOnExit(PreparedQuery& query) : query_(query) {}
  ResetOnExit(const ResetOnExit&) = delete;
  ResetOnExit& operator=(const ResetOnExit&) = delete;
  ~ResetOnExit() { query_.reset(); }

 private:
  PreparedQuery& query_;
};

// Runs the statements of `sql` one after another, handing each result row to `onRow`, and
// answers the number of rows they changed.
template <typename OnRow>
std::expected<std::uint64_t, bridge::Failure> runStatements(Connection& connection, std::string_view sql,
                                                            const bridge::Json& values, OnRow&& onRow) {
  sqlite3* db = connection.handle();
  PreparedQuery& query = connection.prepare(sql);
  ResetOnExit resetOnExit(query);
  std::size_t bareParametersTaken = 0;
  std::uint64_t rowsAffected = 0;
  for (std::size_t index = 0;; ++index) {
    auto statement = query.statement(index);
    if (!statement) return std::unexpected(statement.error());
    if (*statement == nullptr) return rowsAffected;
    if (auto bound = bindParameters(*statement, values, bareParametersTaken); !bound) {
      return std::unexpected(bound.error());
    }
    const sqlite3_int64 totalBefore = sqlite3_total_changes64(db);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(*statement)) == SQLITE_ROW) onRow(*statement);
    if (rc != SQLITE_DONE) return std::unexpected(databaseError(db));
    // sqlite3_changes64 keeps the count of the last INSERT, UPDATE or DELETE, also across a
    // statement of another kind; only a statement that changed the total changed rows itself.
    if (sqlite3_total_changes64(db) != totalBefore) {
      rowsAffected += static_cast<std::uint64_t>(sqlite3_changes64(db));
    }
    sqlite3_reset(*statement);
  }
}

}  // namespace

std::expected<ExecuteResult, bridge::Failure> executeQuery(Connection& connection, std::string_view query,
                                                           const bridge::Json& values) {
  auto rowsAffected = runStatements(connection, query, values, [](sqlite3_stmt*) {});
  if (!rowsAffected) return std::unexpected(rowsAffected.error());
  return ExecuteResult{*rowsAffected, sqlite3_last_insert_rowid(connection.handle())};
}

bridge::Written selectRows(Connection& connection, std::string_view query, const bridge::Json& values,
                           std::string& out) {
  RowJsonWriter writer(out);
  auto run = runStatements(connection, query, values, [&writer](sqlite3_stmt* statement) { writer.append(statement); });
  if (!run) return std::unexpected(run.error());
  writer.finish();
  return {};
}

}  // namespace nubo::storage
