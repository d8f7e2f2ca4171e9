/*
 * Wraps SQLite's C calls so that handles are freed by their owners and failures come back as
 * values. A caller opens a connection, usually begins a Transaction, prepares Statements on it,
 * binds, then steps and reads columns or calls run. Statements and transactions hold the raw
 * connection without owning it, so the Connection must outlive a Transaction. Bound and read
 * values are copied, so neither side depends on the other's buffers.
 */
#include "sync/sqlite_access.h"

#include <utility>
#include <variant>

namespace nubo::sync::db {

// SQLite keeps only the latest error of a connection, so this must be called before another call
// on it replaces the message.
Error lastError(sqlite3* connection) {
  return Error{std::string("database error: ") + sqlite3_errmsg(connection)};
}

std::expected<Connection, Error> open(const std::string& file) {
  sqlite3* raw = nullptr;
  // Without the create flag a missing file is an error. NOMUTEX means that two threads must not
  // use this connection at the same time.
  int code = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  // Owned before the code is checked, because SQLite can hand out a handle that needs closing even
  // when opening fails.
  Connection connection(raw);
  if (code != SQLITE_OK) {
    return std::unexpected(Error{std::string("cannot open the database: ") + sqlite3_errstr(code)});
  }
  sqlite3_busy_timeout(raw, 5000);
  if (auto done = exec(raw, "PRAGMA foreign_keys = ON"); !done) return std::unexpected(done.error());
  return connection;
}

std::expected<void, Error> exec(sqlite3* connection, std::string_view sql) {
  // sqlite3_exec needs a terminating null, which a string_view doesn't promise.
  std::string text(sql);
  if (sqlite3_exec(connection, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    return std::unexpected(lastError(connection));
  }
  return {};
}

std::expected<Statement, Error> Statement::prepare(sqlite3* connection, std::string_view sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(connection, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK) {
    return std::unexpected(lastError(connection));
  }
  return Statement(raw);
}

Statement& Statement::bindValue(int index, const Value& value) {
  sqlite3_stmt* s = statement_.get();
  // The value's type picks the SQLite type: monostate becomes NULL, and what is neither that, an
  // integer nor a double is bound as text.
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) sqlite3_bind_null(s, index);
        else if constexpr (std::is_same_v<T, std::int64_t>) sqlite3_bind_int64(s, index, v);
        else if constexpr (std::is_same_v<T, double>) sqlite3_bind_double(s, index, v);
        else sqlite3_bind_text(s, index, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
      },
      value);
  return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller's buffer may go away before
  // step.
  sqlite3_bind_text(statement_.get(), index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::bind(int index, std::int64_t number) {
  sqlite3_bind_int64(statement_.get(), index, number);
  return *this;
}

Statement& Statement::bindBlob(int index, std::span<const std::uint8_t> bytes) {
  sqlite3_bind_blob(statement_.get(), index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  return *this;
}

std::vector<std::uint8_t> Statement::blob(int column) const {
  // SQLite gives a null pointer for a zero-length blob as well as for NULL, so both read as an
  // empty vector.
  const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_.get(), column));
  return bytes == nullptr ? std::vector<std::uint8_t>() : std::vector<std::uint8_t>(bytes, bytes + sqlite3_column_bytes(statement_.get(), column));
}

std::expected<bool, Error> Statement::step() {
  int code = sqlite3_step(statement_.get());
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  // The message is copied before the reset that ends the failed run.
  Error error = lastError(sqlite3_db_handle(statement_.get()));
  sqlite3_reset(statement_.get());
  return std::unexpected(error);
}

std::expected<void, Error> Statement::run() {
  for (;;) {
    auto row = step();
    if (!row) return std::unexpected(row.error());
    if (!*row) break;
  }
  // This clears the bindings too, so parameters must be bound again before the next run; one left
  // out would be NULL.
  reset();
  return {};
}

void Statement::reset() {
  sqlite3_reset(statement_.get());
  sqlite3_clear_bindings(statement_.get());
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(statement_.get(), column); }

std::string Statement::text(int column) const {
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), column));
  return bytes == nullptr ? std::string() : std::string(bytes, sqlite3_column_bytes(statement_.get(), column));
}

bool Statement::isNull(int column) const { return sqlite3_column_type(statement_.get(), column) == SQLITE_NULL; }

Value Statement::value(int column) const {
  // The type is that of the stored value in this row, not the column's declared one.
  switch (sqlite3_column_type(statement_.get(), column)) {
    case SQLITE_NULL: return std::monostate{};
    case SQLITE_INTEGER: return integer(column);
    case SQLITE_FLOAT: return sqlite3_column_double(statement_.get(), column);
    // Text lands here, and so does a blob, which is read as text.
    default: return text(column);
  }
}

std::expected<Transaction, Error> Transaction::begin(sqlite3* connection) {
  // IMMEDIATE takes the write lock at the start, so what is read inside can't be changed by
  // another connection before the writes that rest on it.
  if (auto done = exec(connection, "BEGIN IMMEDIATE"); !done) return std::unexpected(done.error());
  return Transaction(connection);
}

Transaction::~Transaction() {
  // The pointer is null after a commit or a move, so only an unfinished transaction is rolled
  // back.
  if (connection_ != nullptr) sqlite3_exec(connection_, "ROLLBACK", nullptr, nullptr, nullptr);
}

std::expected<void, Error> Transaction::commit() {
  auto done = exec(connection_, "COMMIT");
  // After a failed COMMIT the pointer stays, and the destructor rolls back.
  if (done) connection_ = nullptr;
  return done;
}

}  // namespace nubo::sync::db
