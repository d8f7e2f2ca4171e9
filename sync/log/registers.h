#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "sync/log/columns.h"
#include "sync/log/hlc.h"
#include "sync/log/value.h"
#include "sync/sqlite_access.h"

// The engine's view of its tables: the winning value of every field (a last-writer-wins
// register), the fields not yet sealed into a batch, the versions known to be knowingly
// replaced, and the conflict records. One object per connection; statements are prepared once.
namespace nubo::sync {

struct FieldKey {
  RowKind kind = RowKind::Task;
  std::string rowId;
  int field = 0;
};

struct Register {
  Value value;
  Version version;
  std::optional<Version> base;
  std::optional<Value> previous;
};

class Registers {
 public:
  static std::expected<Registers, db::Error> prepare(sqlite3* connection);

  std::expected<std::optional<Register>, db::Error> get(const FieldKey& key);
  std::expected<void, db::Error> put(const FieldKey& key, const Register& value);

  std::expected<void, db::Error> addToOutbox(const FieldKey& key);
  std::expected<bool, db::Error> inOutbox(const FieldKey& key);

  std::expected<void, db::Error> markSuperseded(const FieldKey& key, const Version& version);
  std::expected<bool, db::Error> isSuperseded(const FieldKey& key, const Version& version);

  // A losing value, kept unless a writer knowingly replaced it; a record made before that
  // writer's batch arrived is dropped again by markSuperseded.
  std::expected<void, db::Error> recordLoser(const FieldKey& key, const Value& value, const Version& version);

 private:
  struct Statements;
  explicit Registers(std::shared_ptr<Statements> statements) : s_(std::move(statements)) {}
  std::shared_ptr<Statements> s_;
};

}  // namespace nubo::sync
