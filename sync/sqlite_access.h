#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <vector>
#include <string>
#include <string_view>

#include "sync/log/value.h"

// The few SQLite helpers the sync engine needs on its own connection. Every failure is an
// `Error` that carries SQLite's message, and is turned into the store's error text at the seam.
namespace nubo::sync::db {

struct Error {
  std::string text;
};

struct CloseConnection {
  void operator()(sqlite3* connection) const noexcept { sqlite3_close_v2(connection); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;

// Opens an existing database file with the settings every connection of the program uses:
// foreign keys on, a 5-second wait for another connection's lock.
std::expected<Connection, Error> open(const std::string& file);

// Runs a script of statements without parameters.
std::expected<void, Error> exec(sqlite3* connection, std::string_view sql);

// One prepared statement: bind by position (1-based), step, read columns.
class Statement {
 public:
  static std::expected<Statement, Error> prepare(sqlite3* connection, std::string_view sql);

  Statement& bindValue(int index, const Value& value);
  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, std::int64_t number);
  Statement& bindBlob(int index, std::span<const std::uint8_t> bytes);
  std::vector<std::uint8_t> blob(int column) const;
  // SQLITE_ROW as true, SQLITE_DONE as false; anything else as an error.
  std::expected<bool, Error> step();
  // Steps to the end; the statement is reset afterwards and can run again.
  std::expected<void, Error> run();
  void reset();

  std::int64_t integer(int column) const;
  std::string text(int column) const;
  bool isNull(int column) const;
  Value value(int column) const;

 private:
  struct Finalize {
    void operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }
  };
  explicit Statement(sqlite3_stmt* statement) : statement_(statement) {}
  std::unique_ptr<sqlite3_stmt, Finalize> statement_;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back when left without commit().
class Transaction {
 public:
  static std::expected<Transaction, Error> begin(sqlite3* connection);
  Transaction(Transaction&& other) noexcept : connection_(other.connection_) { other.connection_ = nullptr; }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();
  std::expected<void, Error> commit();

 private:
  explicit Transaction(sqlite3* connection) : connection_(connection) {}
  sqlite3* connection_;
};

Error lastError(sqlite3* connection);

}  // namespace nubo::sync::db
