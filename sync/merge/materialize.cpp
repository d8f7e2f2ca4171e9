/*
 * Rebuilds the real table rows from the merged field registers and reports the ids it changed.
 * Tasks are all read, reduced to placements and passed through repairTree; the resulting parents
 * and positions are put into the rows before writing. Runs have no tree, so only the touched ones
 * are read. Both kinds end in writeRows, which compares with the table first and skips equal rows.
 * An error can leave part of the rows written, so the caller needs a transaction it can roll back.
 */
#include "sync/merge/materialize.h"

#include <map>
#include <optional>
#include <vector>

#include "sync/merge/tree_repair.h"

namespace nubo::sync {
namespace {

using Row = std::vector<Value>;  // the columns after id, in field order

struct MergedRow {
  bool exists = false;
  std::vector<std::optional<Value>> fields;  // index = field - 1
  TaskPlacement placement;

  // Gives the full row, or nothing while a required column has no register yet. A missing nullable
  // column becomes NULL. The check is for a missing register, not for a NULL inside one. `fields`
  // must already have one slot per column.
  std::optional<Row> complete(RowKind kind) const {
    const auto& columns = columnsOf(kind).columns;
    Row row;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (!fields[i]) {
        if (columns[i].required) return std::nullopt;
        row.emplace_back();
      } else {
        row.push_back(*fields[i]);
      }
    }
    return row;
  }
};

// Collects registers by row id, for the whole kind or just the ids in `only`. An id without
// registers gets no entry, so the caller leaves its table row alone.
std::expected<std::map<std::string, MergedRow>, db::Error> readMerged(sqlite3* connection, RowKind kind,
                                                                       const std::set<std::string>* only) {
  auto q = db::Statement::prepare(connection, only == nullptr
                                                  ? "SELECT row_id, field, value, hlc, device, previous, has_previous "
                                                    "FROM sync_fields WHERE kind = ?1"
                                                  : "SELECT row_id, field, value, hlc, device, previous, has_previous "
                                                    "FROM sync_fields WHERE kind = ?1 AND row_id = ?2");
  if (!q) return std::unexpected(q.error());
  std::map<std::string, MergedRow> rows;
  const std::size_t columnCount = columnsOf(kind).columns.size();
  auto readAll = [&]() -> std::expected<void, db::Error> {
    for (;;) {
      auto next = q->step();
      if (!next) return std::unexpected(next.error());
      if (!*next) break;
      auto& row = rows[q->text(0)];
      row.fields.resize(columnCount);
      auto field = static_cast<std::size_t>(q->integer(1));
      Value value = q->value(2);
      if (field == kExistsField) {
        // A row without an existence register keeps the default false and is treated like a
        // deleted one.
        row.exists = value == Value{std::int64_t{1}};
      } else if (field <= columnCount) {
        if (kind == RowKind::Task && field == kTaskParentField) {
          if (const auto* parent = std::get_if<std::string>(&value)) row.placement.parent = *parent;
          row.placement.parentVersion = Version{static_cast<Hlc>(q->integer(3)), q->text(4)};
          if (q->integer(6) != 0) {
            Value before = q->value(5);
            const auto* text = std::get_if<std::string>(&before);
            // A previous parent of NULL and no previous value at all both end up as an empty
            // parentBefore.
            row.placement.parentBefore = text ? std::optional<std::string>(*text) : std::nullopt;
          }
        }
        if (kind == RowKind::Task && field == kTaskPositionField) {
          if (const auto* key = std::get_if<std::string>(&value)) row.placement.position = *key;
        }
        // This moves the value away, so the placement above has to take its copies first.
        row.fields[field - 1] = std::move(value);
      }
    }
    q->reset();
    return {};
  };
  if (only == nullptr) {
    q->bind(1, static_cast<std::int64_t>(kind));
    if (auto done = readAll(); !done) return std::unexpected(done.error());
  } else {
    for (const auto& id : *only) {
      q->bind(1, static_cast<std::int64_t>(kind)).bind(2, id);
      if (auto done = readAll(); !done) return std::unexpected(done.error());
    }
  }
  return rows;
}

std::string columnList(RowKind kind) {
  std::string list = "id";
  for (const auto& column : columnsOf(kind).columns) list += ", " + std::string(column.name);
  return list;
}

// Brings the table's rows named in `wanted` (present: the row as it must be; absent: no row) to
// that state, reporting the ids it wrote.
std::expected<void, db::Error> writeRows(sqlite3* connection, RowKind kind,
                                         const std::map<std::string, std::optional<Row>>& wanted,
                                         std::set<std::string>& changed) {
  const auto& table = columnsOf(kind);
  const std::size_t n = table.columns.size();
  std::string placeholders;
  // One placeholder for the id and one per column: the 7 task columns give ?1 to ?8, with column i
  // bound at i + 2.
  for (std::size_t i = 0; i <= n; ++i) placeholders += (i == 0 ? "?" : ", ?") + std::to_string(i + 1);
  auto read = db::Statement::prepare(connection, "SELECT " + columnList(kind) + " FROM " + std::string(table.table) + " WHERE id = ?1");
  auto write = db::Statement::prepare(connection, "INSERT OR REPLACE INTO " + std::string(table.table) + " (" +
                                                      columnList(kind) + ") VALUES (" + placeholders + ")");
  auto remove = db::Statement::prepare(connection, "DELETE FROM " + std::string(table.table) + " WHERE id = ?1");
  if (!read) return std::unexpected(read.error());
  if (!write) return std::unexpected(write.error());
  if (!remove) return std::unexpected(remove.error());

  for (const auto& [id, row] : wanted) {
    read->bind(1, id);
    auto found = read->step();
    if (!found) return std::unexpected(found.error());
    std::optional<Row> current;
    if (*found) {
      current.emplace();
      for (std::size_t i = 0; i < n; ++i) current->push_back(read->value(static_cast<int>(i + 1)));
    }
    read->reset();
    // Two absent rows are equal too, so deleting a row that is already gone writes and reports
    // nothing. Values compare by type as well: integer 5 and real 5.0 differ.
    if (current == row) continue;
    if (row) {
      write->bind(1, id);
      for (std::size_t i = 0; i < n; ++i) write->bindValue(static_cast<int>(i + 2), (*row)[i]);
      if (auto done = write->run(); !done) return done;
    } else {
      if (auto done = remove->bind(1, id).run(); !done) return done;
    }
    changed.insert(id);
  }
  return {};
}

}  // namespace

std::expected<AppliedChanges, db::Error> materialize(sqlite3* connection, const std::set<RowRef>& touched) {
  AppliedChanges changes;

  // The tree is repaired as a whole: a change to one task can move others (its children when
  // it is deleted, its siblings' keys, a cycle through several).
  auto tasks = readMerged(connection, RowKind::Task, nullptr);
  if (!tasks) return std::unexpected(tasks.error());
  std::map<std::string, TaskPlacement> placements;
  std::map<std::string, Row> completeTasks;
  for (auto& [id, row] : *tasks) {
    auto complete = row.complete(RowKind::Task);
    // An existing task with a required column missing is not alive for the repair. This must be
    // set before the placement is copied into `placements`.
    row.placement.alive = row.exists && complete.has_value();
    if (complete) completeTasks.emplace(id, std::move(*complete));
    placements.emplace(id, row.placement);
  }
  auto placed = repairTree(placements);
  std::map<std::string, std::optional<Row>> wantedTasks;
  for (auto& [id, row] : *tasks) {
    if (auto at = placed.find(id); at != placed.end()) {
      // `at` throws for an id without a complete row, so this relies on repairTree placing only
      // tasks marked alive.
      Row values = completeTasks.at(id);
      // The repaired parent and position go into the table row only; the registers keep the merged
      // values, and the next call repairs from those again.
      values[kTaskParentField - 1] = at->second.parent ? Value{*at->second.parent} : Value{};
      values[kTaskPositionField - 1] = Value{at->second.position};
      wantedTasks.emplace(id, std::move(values));
    } else if (!row.exists) {
      wantedTasks.emplace(id, std::nullopt);
    }
  }
  if (auto done = writeRows(connection, RowKind::Task, wantedTasks, changes.taskIds); !done) {
    return std::unexpected(done.error());
  }

  std::set<std::string> runIds;
  // Touched tasks need no filter, since all tasks were handled above.
  for (const auto& [kind, id] : touched) {
    if (kind == RowKind::Run) runIds.insert(id);
  }
  auto runs = readMerged(connection, RowKind::Run, &runIds);
  if (!runs) return std::unexpected(runs.error());
  std::map<std::string, std::optional<Row>> wantedRuns;
  for (const auto& [id, row] : *runs) {
    auto complete = row.complete(RowKind::Run);
    // The same three cases as for tasks: complete rows are written, deleted ones removed, and
    // existing but incomplete ones left untouched.
    if (row.exists && complete) wantedRuns.emplace(id, std::move(*complete));
    else if (!row.exists) wantedRuns.emplace(id, std::nullopt);
  }
  if (auto done = writeRows(connection, RowKind::Run, wantedRuns, changes.runIds); !done) {
    return std::unexpected(done.error());
  }
  return changes;
}

}  // namespace nubo::sync
