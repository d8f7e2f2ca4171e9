/*
 * Loads and stores the single sync_state row that carries the engine's progress between
 * transactions. createState must come first, because saveState and setApplying only update and
 * would match nothing without a row. The device id is written once, at creation.
 */
#include "sync/log/sync_state.h"

namespace nubo::sync {

std::expected<std::optional<SyncState>, db::Error> readState(sqlite3* connection) {
  auto q = db::Statement::prepare(connection,
                                  "SELECT device_id, clock, next_batch, snapshot_kind, snapshot_after FROM sync_state");
  if (!q) return std::unexpected(q.error());
  auto row = q->step();
  if (!row) return std::unexpected(row.error());
  // No row yet is not an error: the caller gets an empty optional.
  if (!*row) return std::optional<SyncState>();
  SyncState state{q->text(0), static_cast<Hlc>(q->integer(1)), static_cast<std::uint64_t>(q->integer(2)), std::nullopt,
                  q->text(4)};
  if (!q->isNull(3)) state.snapshotKind = static_cast<int>(q->integer(3));
  return state;
}

std::expected<void, db::Error> createState(sqlite3* connection, const SyncState& state) {
  auto q = db::Statement::prepare(
      connection, "INSERT INTO sync_state (only_row, device_id, clock, next_batch, applying) VALUES (1, ?1, ?2, ?3, 0)");
  if (!q) return std::unexpected(q.error());
  if (auto done = q->bind(1, state.deviceId)
                      .bind(2, static_cast<std::int64_t>(state.clock))
                      .bind(3, static_cast<std::int64_t>(state.nextBatch))
                      .run();
      !done) {
    return done;
  }
  // The insert leaves out the snapshot columns; this update fills them in.
  return saveState(connection, state);
}

std::expected<void, db::Error> saveState(sqlite3* connection, const SyncState& state) {
  auto q = db::Statement::prepare(
      connection, "UPDATE sync_state SET clock = ?1, next_batch = ?2, snapshot_kind = ?3, snapshot_after = ?4");
  if (!q) return std::unexpected(q.error());
  q->bind(1, static_cast<std::int64_t>(state.clock)).bind(2, static_cast<std::int64_t>(state.nextBatch));
  // NULL means the snapshot is finished, while 0 means it is still at tasks, so the two must stay
  // distinct.
  q->bindValue(3, state.snapshotKind ? Value{std::int64_t{*state.snapshotKind}} : Value{});
  return q->bind(4, state.snapshotAfter).run();
}

std::expected<void, db::Error> setApplying(sqlite3* connection, bool applying) {
  return db::exec(connection, applying ? "UPDATE sync_state SET applying = 1" : "UPDATE sync_state SET applying = 0");
}

}  // namespace nubo::sync
