/*
 * Gives local changes a stamp and stores them as register writes, by two routes that meet in
 * writeLocal. The snapshot route walks the tables page by page and writes every field of each row;
 * the capture route replays noted changes and writes only the flagged fields whose value differs.
 * Both advance state.clock in memory before writing, so the caller has to save the state together
 * with the registers. An error returns at once and leaves earlier writes to the surrounding
 * transaction.
 */
#include "sync/log/local_writes.h"

#include <string>
#include <vector>

#include "sync/log/columns.h"

namespace nubo::sync {
namespace {

// The id is result column 0, so a field's number is also its result column. Without oneRow the
// text ends after the table name, which lets the caller append its own WHERE.
std::string selectRowsSql(RowKind kind, bool oneRow) {
  const auto& table = columnsOf(kind);
  std::string sql = "SELECT id";
  for (const auto& column : table.columns) sql += ", " + std::string(column.name);
  sql += " FROM " + std::string(table.table);
  if (oneRow) sql += " WHERE id = ?1";
  return sql;
}

// A local write replaces whatever the field held. Its base is the version it replaced, except
// that rewriting its own not yet sealed write keeps that write's base: the intermediate value
// never leaves the device, so others must see the replacement as building on what they know.
std::expected<void, db::Error> writeLocal(Registers& registers, const SyncState& state, const FieldKey& key,
                                          Value value, Hlc hlc) {
  auto current = registers.get(key);
  if (!current) return std::unexpected(current.error());
  Register next{std::move(value), Version{hlc, state.deviceId}, std::nullopt, std::nullopt};
  if (*current) {
    auto unsealed = registers.inOutbox(key);
    if (!unsealed) return std::unexpected(unsealed.error());
    // If this device writes v2 over a remote v1 and then v3 before sealing, v3 keeps base v1
    // rather than v2. A waiting key whose current version came from another device takes the other
    // branch and builds on that version.
    if (*unsealed && (*current)->version.device == state.deviceId) {
      next.base = (*current)->base;
      next.previous = (*current)->previous;
    } else {
      next.base = (*current)->version;
      next.previous = (*current)->value;
    }
  }
  // Only a task's parent carries its previous value; every other field drops it here, whichever
  // branch filled it in.
  if (!(key.kind == RowKind::Task && key.field == kTaskParentField)) next.previous.reset();
  if (next.base) {
    // The base is knowingly replaced, so it must not stay or later appear as a conflict.
    if (auto marked = registers.markSuperseded(key, *next.base); !marked) return marked;
  }
  if (auto put = registers.put(key, next); !put) return put;
  return registers.addToOutbox(key);
}

}  // namespace

std::expected<void, db::Error> recordSnapshotStep(sqlite3* connection, Registers& registers, SyncState& state,
                                                  std::int64_t nowMillis, int maxRows) {
  if (!state.snapshotKind) return {};
  auto kind = static_cast<RowKind>(*state.snapshotKind);
  auto rows = db::Statement::prepare(connection, selectRowsSql(kind, false) + " WHERE id > ?1 ORDER BY id LIMIT ?2");
  if (!rows) return std::unexpected(rows.error());
  rows->bind(1, state.snapshotAfter).bind(2, std::int64_t{maxRows});
  const auto& columns = columnsOf(kind).columns;
  int recorded = 0;
  for (;;) {
    auto row = rows->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) break;
    // One tick per row: all its fields share a stamp. Rows recorded in the same millisecond still
    // differ, because the tick falls back to last + 1.
    state.clock = hlcTick(state.clock, nowMillis);
    FieldKey key{kind, rows->text(0), kExistsField};
    if (auto done = writeLocal(registers, state, key, std::int64_t{1}, state.clock); !done) return done;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      key.field = static_cast<int>(i + 1);
      if (auto done = writeLocal(registers, state, key, rows->value(static_cast<int>(i + 1)), state.clock); !done) {
        return done;
      }
    }
    state.snapshotAfter = key.rowId;
    ++recorded;
  }
  // A short page means the kind is exhausted. With 10 rows and maxRows 5, the second page is full,
  // so a third, empty step moves on to runs. The cleared id makes the next kind start from its
  // beginning.
  if (recorded < maxRows) {
    state.snapshotAfter.clear();
    if (kind == RowKind::Task) state.snapshotKind = static_cast<int>(RowKind::Run);
    else state.snapshotKind.reset();
  }
  return {};
}

std::expected<void, db::Error> stampCaptured(sqlite3* connection, Registers& registers, SyncState& state) {
  auto captured = db::Statement::prepare(connection, "SELECT kind, row_id, changed, captured_at FROM sync_captured ORDER BY seq");
  if (!captured) return std::unexpected(captured.error());
  auto readTask = db::Statement::prepare(connection, selectRowsSql(RowKind::Task, true));
  if (!readTask) return std::unexpected(readTask.error());
  auto readRun = db::Statement::prepare(connection, selectRowsSql(RowKind::Run, true));
  if (!readRun) return std::unexpected(readRun.error());

  for (;;) {
    auto next = captured->step();
    if (!next) return std::unexpected(next.error());
    if (!*next) break;
    auto rawKind = captured->integer(0);
    if (rawKind < 0 || rawKind > 1) continue;
    auto kind = static_cast<RowKind>(rawKind);
    std::string id = captured->text(1);
    auto changed = static_cast<std::uint64_t>(captured->integer(2));
    state.clock = hlcTick(state.clock, captured->integer(3));
    FieldKey key{kind, id, kExistsField};
    // An empty mask stands for a deletion. Only the existence field becomes 0; the other registers
    // keep their values.
    if (changed == 0) {
      if (auto done = writeLocal(registers, state, key, std::int64_t{0}, state.clock); !done) return done;
      continue;
    }
    auto& read = kind == RowKind::Task ? *readTask : *readRun;
    read.bind(1, id);
    auto found = read.step();
    if (!found) return std::unexpected(found.error());
    if (!*found) {  // deleted again before this pass: its deletion follows in the capture
      read.reset();
      continue;
    }
    std::vector<Value> values;
    const auto& columns = columnsOf(kind).columns;
    for (std::size_t i = 0; i < columns.size(); ++i) values.push_back(read.value(static_cast<int>(i + 1)));
    read.reset();
    // Existence is written without comparing, so that its fresh stamp can outrank a deletion this
    // device has already seen.
    if (auto done = writeLocal(registers, state, key, std::int64_t{1}, state.clock); !done) return done;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      // Bit i is column i: a mask of 5 selects indexes 0 and 2, which are fields 1 and 3.
      if ((changed & (std::uint64_t{1} << i)) == 0) continue;
      key.field = static_cast<int>(i + 1);
      auto current = registers.get(key);
      if (!current) return std::unexpected(current.error());
      // Values are read as they stand now, so of two captured edits to one title the first already
      // stores the final text and the second stops here.
      if (*current && (*current)->value == values[i]) continue;
      if (auto done = writeLocal(registers, state, key, values[i], state.clock); !done) return done;
    }
  }
  captured->reset();
  return db::exec(connection, "DELETE FROM sync_captured");
}

}  // namespace nubo::sync
