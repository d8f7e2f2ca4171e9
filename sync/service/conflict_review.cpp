#include "conflict_review.h"

#include <variant>

#include <fmt/format.h>

#include "sync/log/columns.h"
#include "sync/log/hlc.h"
#include "sync/service/iso_time.h"
#include "sync/sqlite_access.h"

namespace nubo::sync::service {

namespace {

struct RecordKey {
  std::int64_t kind = 0;
  std::string rowId;
  std::int64_t field = 0;
  std::int64_t hlc = 0;
  std::string device;
};

// The id is the record's key; row ids and device ids never contain '/'.
std::string idOf(const RecordKey& key) {
  return fmt::format("{}/{}/{}/{}/{}", key.kind, key.rowId, key.field, key.hlc, key.device);
}

std::optional<RecordKey> keyOf(const std::string& id) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t slash = id.find('/'); slash != std::string::npos; slash = id.find('/', start)) {
    parts.push_back(id.substr(start, slash - start));
    start = slash + 1;
  }
  parts.push_back(id.substr(start));
  if (parts.size() != 5) return std::nullopt;
  try {
    std::size_t used = 0;
    RecordKey key{.rowId = parts[1], .device = parts[4]};
    key.kind = std::stoll(parts[0], &used);
    if (used != parts[0].size()) return std::nullopt;
    key.field = std::stoll(parts[2], &used);
    if (used != parts[2].size()) return std::nullopt;
    key.hlc = std::stoll(parts[3], &used);
    if (used != parts[3].size()) return std::nullopt;
    if (!isRowKind(static_cast<std::uint8_t>(key.kind)) || key.kind > 255) return std::nullopt;
    return key;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string fieldName(std::int64_t kind, std::int64_t field) {
  if (field == kExistsField) return "exists";
  const auto& columns = columnsOf(static_cast<RowKind>(kind)).columns;
  if (field < 1 || static_cast<std::size_t>(field) > columns.size()) return "unknown";
  const std::string_view column = columns[field - 1].name;
  if (static_cast<RowKind>(kind) == RowKind::Task) {
    if (column == "parent_id") return "parent";
    if (column == "done_at") return "done";
  }
  return std::string(column);
}

// When a row was made and last changed are its own bookkeeping, not anything a person wrote.
// Two devices disagree on them all the time: every new database makes the same sample tasks at
// its own moment, and every edit stamps the time it was made, so a task edited on both devices
// disagrees even when the edits touched different fields. Their losing values stay recorded;
// they are only kept out of the list, where they would bury the values worth a look.
bool isBookkeeping(std::int64_t kind, std::int64_t field) {
  const std::string name = fieldName(kind, field);
  return name == "created_at" || name == "updated_at";
}

std::optional<std::string> textOf(const Value& value) {
  if (std::holds_alternative<std::monostate>(value)) return std::nullopt;
  if (const auto* number = std::get_if<std::int64_t>(&value)) return std::to_string(*number);
  if (const auto* real = std::get_if<double>(&value)) return fmt::format("{}", *real);
  return std::get<std::string>(value);
}

std::string isoOf(std::int64_t hlc) { return isoUtc(hlc >> 16); }

ReviewError failed(const db::Error& error) { return {error.text}; }

// The title a person knows the row by: its current title, else the last one synced (a row that
// is gone still has its registers).
constexpr const char* kOpenConflicts = R"(
  SELECT c.kind, c.row_id, c.field, c.value, c.hlc, c.device, f.value,
         COALESCE(CASE c.kind WHEN 0 THEN (SELECT title FROM tasks WHERE id = c.row_id)
                              ELSE (SELECT title_snapshot FROM task_histories WHERE id = c.row_id) END,
                  (SELECT value FROM sync_fields WHERE kind = c.kind AND row_id = c.row_id
                     AND field = CASE c.kind WHEN 0 THEN 3 ELSE 4 END), '')
  FROM sync_open_conflicts c JOIN sync_fields f USING (kind, row_id, field)
  ORDER BY c.hlc DESC, c.device DESC, c.kind, c.row_id, c.field)";

std::expected<void, ReviewError> run(sqlite3* connection, const std::string& sql, const std::vector<Value>& values) {
  auto statement = db::Statement::prepare(connection, sql);
  if (!statement) return std::unexpected(failed(statement.error()));
  for (std::size_t i = 0; i < values.size(); ++i) statement->bindValue(static_cast<int>(i) + 1, values[i]);
  if (auto done = statement->run(); !done) return std::unexpected(failed(done.error()));
  return {};
}

// A row edited on one device while another deleted it comes back with what its registers hold.
std::expected<void, ReviewError> bringBack(sqlite3* connection, RowKind kind, const std::string& rowId) {
  const TableColumns& table = columnsOf(kind);
  std::string names = "id";
  std::string slots = "?";
  std::vector<Value> values{rowId};
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    auto read = db::Statement::prepare(connection, "SELECT value FROM sync_fields WHERE kind = ? AND row_id = ? AND field = ?");
    if (!read) return std::unexpected(failed(read.error()));
    read->bind(1, static_cast<std::int64_t>(kind)).bind(2, rowId).bind(3, static_cast<std::int64_t>(i + 1));
    auto found = read->step();
    if (!found) return std::unexpected(failed(found.error()));
    if (!*found) {
      if (table.columns[i].required) return std::unexpected(ReviewError{"Not enough is known of this row to bring it back."});
      continue;
    }
    Value value = read->value(0);
    // A parent that is gone too: the task comes back at the top level rather than nowhere.
    if (kind == RowKind::Task && static_cast<int>(i + 1) == kTaskParentField && std::holds_alternative<std::string>(value)) {
      auto parent = db::Statement::prepare(connection, "SELECT 1 FROM tasks WHERE id = ?");
      if (!parent) return std::unexpected(failed(parent.error()));
      parent->bind(1, std::get<std::string>(value));
      auto exists = parent->step();
      if (!exists) return std::unexpected(failed(exists.error()));
      if (!*exists) value = std::monostate{};
    }
    names += fmt::format(", {}", table.columns[i].name);
    slots += ", ?";
    values.push_back(std::move(value));
  }
  return run(connection, fmt::format("INSERT INTO {} ({}) VALUES ({})", table.table, names, slots), values);
}

std::expected<void, ReviewError> deleteAgain(sqlite3* connection, RowKind kind, const std::string& rowId) {
  if (kind == RowKind::Run) return run(connection, "DELETE FROM task_histories WHERE id = ?", {rowId});
  return run(connection,
             "WITH RECURSIVE subtree(id) AS (SELECT ? UNION ALL SELECT t.id FROM tasks t JOIN subtree s ON t.parent_id = s.id) "
             "DELETE FROM tasks WHERE id IN (SELECT id FROM subtree)",
             {rowId});
}

// What the row holds now: a restore (or any edit) is in the row before a pass takes it into the
// registers, and a value the row holds again is no longer lost.
std::expected<Value, ReviewError> liveValue(sqlite3* connection, std::int64_t kind, const std::string& rowId, std::int64_t field) {
  const TableColumns& table = columnsOf(static_cast<RowKind>(kind));
  if (field < 0 || static_cast<std::size_t>(field) > table.columns.size()) return Value{};
  const std::string column = field == kExistsField ? std::string("1") : std::string(table.columns[field - 1].name);
  auto statement = db::Statement::prepare(connection, fmt::format("SELECT {} FROM {} WHERE id = ?", column, table.table));
  if (!statement) return std::unexpected(failed(statement.error()));
  statement->bind(1, rowId);
  auto row = statement->step();
  if (!row) return std::unexpected(failed(row.error()));
  if (!*row) return field == kExistsField ? Value{std::int64_t{0}} : Value{};
  return statement->value(0);
}

}  // namespace

std::expected<std::vector<Conflict>, ReviewError> openConflicts(sqlite3* connection) {
  auto statement = db::Statement::prepare(connection, kOpenConflicts);
  if (!statement) return std::unexpected(failed(statement.error()));
  std::vector<Conflict> conflicts;
  for (;;) {
    auto row = statement->step();
    if (!row) return std::unexpected(failed(row.error()));
    if (!*row) break;
    const RecordKey key{statement->integer(0), statement->text(1), statement->integer(2), statement->integer(4), statement->text(5)};
    if (isBookkeeping(key.kind, key.field)) continue;
    const Value lost = statement->value(3);
    auto live = liveValue(connection, key.kind, key.rowId, key.field);
    if (!live) return std::unexpected(live.error());
    // A deleted row keeps its last values in the registers; what it held is what was kept.
    const bool rowGone = key.field != kExistsField && std::holds_alternative<std::monostate>(*live) &&
                         !std::holds_alternative<std::monostate>(statement->value(6));
    const Value kept = rowGone ? statement->value(6) : *live;
    if (lost == kept) continue;
    Conflict conflict{.id = idOf(key),
                      .title = statement->text(7),
                      .field = fieldName(key.kind, key.field),
                      .lostValue = textOf(lost),
                      .keptValue = textOf(kept),
                      .at = isoOf(key.hlc)};
    (key.kind == 0 ? conflict.taskId : conflict.runId) = key.rowId;
    conflicts.push_back(std::move(conflict));
  }
  return conflicts;
}

std::expected<std::int64_t, ReviewError> countOpenConflicts(sqlite3* connection) {
  auto conflicts = openConflicts(connection);
  if (!conflicts) return std::unexpected(conflicts.error());
  return static_cast<std::int64_t>(conflicts->size());
}

std::expected<void, ReviewError> restoreConflict(sqlite3* connection, const std::string& id) {
  const auto key = keyOf(id);
  if (!key) return std::unexpected(ReviewError{"There is no such conflict.", true});
  auto transaction = db::Transaction::begin(connection);
  if (!transaction) return std::unexpected(failed(transaction.error()));
  auto read = db::Statement::prepare(
      connection, "SELECT value FROM sync_open_conflicts WHERE kind = ? AND row_id = ? AND field = ? AND hlc = ? AND device = ?");
  if (!read) return std::unexpected(failed(read.error()));
  read->bind(1, key->kind).bind(2, key->rowId).bind(3, key->field).bind(4, key->hlc).bind(5, key->device);
  auto found = read->step();
  if (!found) return std::unexpected(failed(found.error()));
  if (!*found) return std::unexpected(ReviewError{"There is no such conflict.", true});
  const Value lost = read->value(0);
  const auto kind = static_cast<RowKind>(key->kind);
  const TableColumns& table = columnsOf(kind);

  std::expected<void, ReviewError> written;
  if (key->field == kExistsField) {
    const bool keepRow = std::holds_alternative<std::int64_t>(lost) && std::get<std::int64_t>(lost) == 1;
    written = keepRow ? bringBack(connection, kind, key->rowId) : deleteAgain(connection, kind, key->rowId);
  } else {
    if (key->field < 1 || static_cast<std::size_t>(key->field) > table.columns.size())
      return std::unexpected(ReviewError{"There is no such conflict.", true});
    // The column name comes from the engine's own table of columns, never from the request.
    written = run(connection, fmt::format("UPDATE {} SET {} = ? WHERE id = ?", table.table, table.columns[key->field - 1].name),
                  {lost, key->rowId});
    // A value of a row that is gone cannot come back on its own: the row must come back first.
    if (written && sqlite3_changes(connection) == 0)
      return std::unexpected(ReviewError{"The row this value belongs to has been deleted; restore the row first."});
  }
  if (!written) return written;
  if (auto committed = transaction->commit(); !committed) return std::unexpected(failed(committed.error()));
  return {};
}

}  // namespace nubo::sync::service
