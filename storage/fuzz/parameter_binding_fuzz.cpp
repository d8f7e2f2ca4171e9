// The SQL service's parameter naming and binding: the input is an SQL text, a NUL byte and the
// request's `values` as JSON. Every statement of the text is prepared on an in-memory database
// with a table of each column type, its parameters bound the way a request binds them, and run.
// Whatever the names (?, ?N, $N, :name, @name, $name, huge or zero numbers) and values, binding
// answers success or an error, and the statement runs over the bound values. The slots the
// binding reads from the text as holding a bare `?` are ones SQLite left unnamed or named `?N`
// (a `?N` naming the slot of an earlier bare `?`).
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "storage/bare_parameter_slots.h"
#include "storage/parameter_binding.h"

namespace {

constexpr std::string_view kDefaultValues = R"([null, "text", 1, -2.5, true, false, [1, "a"], {"k": "v"}, "日本語"])";

sqlite3* openDatabase() {
  sqlite3* db = nullptr;
  if (sqlite3_open(":memory:", &db) != SQLITE_OK) std::abort();
  // Long-running texts (a recursive query without an end) stop after a bounded amount of work.
  sqlite3_progress_handler(db, 10'000, [](void*) { return 1; }, nullptr);
  sqlite3_exec(db, "CREATE TABLE t (i INTEGER, r REAL, s TEXT, b BLOB, a ANY)", nullptr, nullptr, nullptr);
  return db;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static sqlite3* db = openDatabase();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string sql(input.substr(0, split));
  const std::string_view valuesText = split == std::string_view::npos ? kDefaultValues : input.substr(split + 1);
  const auto values = nubo::bridge::Json::parse(valuesText, nullptr, false);
  if (values.is_discarded() || !values.is_array()) return 0;  // the service refuses these before binding

  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  std::size_t bareParametersTaken = 0;
  const char* next = sql.c_str();
  while (*next != '\0') {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, next, -1, &statement, &next) != SQLITE_OK) break;
    if (statement == nullptr) continue;  // only a comment or white space remained
    const int slotCount = sqlite3_bind_parameter_count(statement);
    const auto bare = nubo::storage::bareParameterSlots(sqlite3_sql(statement), slotCount);
    for (int slot = 1; slot <= slotCount; ++slot) {
      const char* name = sqlite3_bind_parameter_name(statement, slot);
      if (bare[static_cast<std::size_t>(slot)] && name != nullptr && name[0] != '?') std::abort();
    }
    const std::size_t takenBefore = bareParametersTaken;
    const auto bound = nubo::storage::bindParameters(statement, values, bareParametersTaken);
    if (bareParametersTaken < takenBefore) std::abort();
    if (bound) {
      for (int rows = 0; rows < 100 && sqlite3_step(statement) == SQLITE_ROW; ++rows) {
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
          sqlite3_column_bytes(statement, column);  // reads every bound value that reaches a result
        }
      }
    }
    sqlite3_finalize(statement);
  }
  // Nothing a fuzzed text did survives into the next input.
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return 0;
}
