/*
 * Keeps this device's side of the sync log in the program's database: open gives the device its id
 * and records existing rows, nextOutgoing seals local writes and hands out the oldest unsent
 * batch, and applyRemote merges another device's batch. Each of these reads the sync state inside
 * an immediate transaction and saves it there with the rows it belongs to, so a failure or crash
 * leaves the previous consistent point. A batch stays queued until markPublished deletes it, and
 * sync_applied holds the last number applied per device, which makes repeats harmless and gaps an
 * error.
 */
#include "sync/sqlite_change_store.h"

#include <chrono>
#include <cstdio>
#include <random>

#include "sync/log/batch.h"
#include "sync/log/local_writes.h"
#include "sync/log/registers.h"
#include "sync/log/sealing.h"
#include "sync/log/sync_state.h"
#include "sync/merge/merge_batch.h"

namespace nubo::sync {
namespace {

// Rows recorded per transaction by the first snapshot: a few tens of milliseconds each.
constexpr int kSnapshotRowsPerStep = 1000;

std::unexpected<StoreError> failed(const db::Error& error) { return std::unexpected(StoreError{error.text}); }

std::int64_t systemMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Stamps what the triggers captured since the last call and seals it, in the caller's
// transaction.
std::expected<void, db::Error> sealLocalWrites(sqlite3* connection, SyncState& state) {
  // Both callers save the state afterwards in the same transaction, so the state and the sealed
  // rows are committed together or not at all.
  auto registers = Registers::prepare(connection);
  if (!registers) return std::unexpected(registers.error());
  if (auto done = stampCaptured(connection, *registers, state); !done) return done;
  return sealOutbox(connection, state);
}

}  // namespace

std::string randomDeviceId() {
  std::random_device source;
  std::string id;
  for (int i = 0; i < 4; ++i) {
    // Eight hex digits and the terminating null. Leading zeros are kept, so 42 becomes "0000002a"
    // and four parts always make 32 characters.
    char part[9];
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(source()));
    id += part;
  }
  return id;
}

std::expected<std::unique_ptr<SqliteChangeStore>, StoreError> SqliteChangeStore::open(const std::string& databaseFile,
                                                                                       AppliedListener onApplied,
                                                                                       IdSource newId, WallClock now) {
  auto connection = db::open(databaseFile);
  if (!connection) return failed(connection.error());
  sqlite3* c = connection->get();
  std::string deviceId;
  {
    // The write lock comes before the look at the state, so two connections opening at once can't
    // both find none and each create an id.
    auto transaction = db::Transaction::begin(c);
    if (!transaction) return failed(transaction.error());
    auto state = readState(c);
    if (!state) return failed(state.error());
    if (!*state) {
      SyncState fresh{newId ? newId() : randomDeviceId()};
      // A supplied id source may return anything, so its result is checked before it is stored;
      // the early return rolls back.
      if (!isDeviceId(fresh.deviceId)) return std::unexpected(StoreError{"the new device id is not lower-case hex"});
      if (auto done = createState(c, fresh); !done) return failed(done.error());
      *state = fresh;
    }
    deviceId = (*state)->deviceId;
    if (auto done = transaction->commit(); !done) return failed(done.error());
  }
  // The capture runs from the moment the state row exists; the rows already there are recorded
  // in short transactions (resumed after a crash), so the page's writes wait for none for long.
  for (;;) {
    // Each round rereads the state, because the page's writes and other connections may have come
    // in between two rounds.
    auto transaction = db::Transaction::begin(c);
    if (!transaction) return failed(transaction.error());
    auto state = readState(c);
    if (!state) return failed(state.error());
    // No snapshotKind means that nothing is left to record. Leaving here rolls back a transaction
    // that has only read.
    if (!*state || !(*state)->snapshotKind) break;
    auto registers = Registers::prepare(c);
    if (!registers) return failed(registers.error());
    if (auto done = recordSnapshotStep(c, *registers, **state, now ? now() : systemMillis(), kSnapshotRowsPerStep); !done) {
      return failed(done.error());
    }
    // The progress is saved with the rows it covers, so after a crash the next open repeats only
    // the step that wasn't committed.
    if (auto done = saveState(c, **state); !done) return failed(done.error());
    if (auto done = transaction->commit(); !done) return failed(done.error());
  }
  return std::unique_ptr<SqliteChangeStore>(new SqliteChangeStore(std::move(*connection), deviceId, std::move(onApplied)));
}

std::expected<std::optional<OutgoingBatch>, StoreError> SqliteChangeStore::nextOutgoing() {
  sqlite3* c = connection_.get();
  auto transaction = db::Transaction::begin(c);
  if (!transaction) return failed(transaction.error());
  auto state = readState(c);
  if (!state) return failed(state.error());
  if (!*state) return std::unexpected(StoreError{"the sync tables have lost this device's record"});
  // Sealing comes before the query, so writes captured up to now can already be in the batch
  // returned by this call.
  if (auto done = sealLocalWrites(c, **state); !done) return failed(done.error());
  if (auto done = saveState(c, **state); !done) return failed(done.error());
  auto oldest = db::Statement::prepare(c, "SELECT number, bytes FROM sync_outgoing ORDER BY number LIMIT 1");
  if (!oldest) return failed(oldest.error());
  auto row = oldest->step();
  if (!row) return failed(row.error());
  std::optional<OutgoingBatch> batch;
  // The row isn't deleted here: until markPublished is called with this number, the next call
  // returns the same batch, so a failed upload is simply tried again.
  if (*row) batch = OutgoingBatch{static_cast<std::uint64_t>(oldest->integer(0)), oldest->blob(1)};
  // Stopped at its first row, the query is still open; the reset ends the read before the commit.
  oldest->reset();
  if (auto done = transaction->commit(); !done) return failed(done.error());
  return batch;
}

std::expected<void, StoreError> SqliteChangeStore::markPublished(std::uint64_t number) {
  // A single statement is its own transaction here. A number that is no longer queued deletes
  // nothing and still succeeds, so marking twice does no harm.
  auto q = db::Statement::prepare(connection_.get(), "DELETE FROM sync_outgoing WHERE number = ?1");
  if (!q) return failed(q.error());
  if (auto done = q->bind(1, static_cast<std::int64_t>(number)).run(); !done) return failed(done.error());
  return {};
}

std::expected<std::map<std::string, std::uint64_t>, StoreError> SqliteChangeStore::appliedUpTo() {
  return readAppliedUpTo(connection_.get());
}

std::expected<std::map<std::string, std::uint64_t>, StoreError> readAppliedUpTo(sqlite3* connection) {
  // A device with nothing applied has no entry in the map, which means the same as 0 in
  // applyRemote.
  auto q = db::Statement::prepare(connection, "SELECT device, number FROM sync_applied");
  if (!q) return failed(q.error());
  std::map<std::string, std::uint64_t> applied;
  for (;;) {
    auto row = q->step();
    if (!row) return failed(row.error());
    if (!*row) break;
    applied.emplace(q->text(0), static_cast<std::uint64_t>(q->integer(1)));
  }
  return applied;
}

std::expected<void, StoreError> SqliteChangeStore::applyRemote(const std::string& device, std::uint64_t number,
                                                               std::span<const std::uint8_t> bytes) {
  // This device's own batches are refused, since their changes are already here.
  if (!isDeviceId(device) || device == deviceId_) {
    return std::unexpected(StoreError{"a batch from device \"" + device + "\" cannot be applied here"});
  }
  // Decoded before the transaction begins, so a damaged batch is turned down without taking the
  // write lock.
  auto batch = decode(bytes);
  if (!batch) {
    return std::unexpected(StoreError{"batch " + std::to_string(number) + " of device " + device +
                                      " is damaged: " + batch.error().text});
  }
  sqlite3* c = connection_.get();
  auto transaction = db::Transaction::begin(c);
  if (!transaction) return failed(transaction.error());
  auto applied = db::Statement::prepare(c, "SELECT number FROM sync_applied WHERE device = ?1");
  if (!applied) return failed(applied.error());
  auto found = applied->bind(1, device).step();
  if (!found) return failed(found.error());
  // With 4 stored, batches up to 4 return success unchanged, 5 is applied and 6 is refused until 5
  // has come. Without a row the count starts at 0, so the first batch must be 1.
  std::uint64_t upTo = *found ? static_cast<std::uint64_t>(applied->integer(0)) : 0;
  applied->reset();
  if (number <= upTo) return {};
  if (number != upTo + 1) {
    return std::unexpected(StoreError{"batch " + std::to_string(number) + " of device " + device +
                                      " arrived before batch " + std::to_string(upTo + 1)});
  }

  auto state = readState(c);
  if (!state) return failed(state.error());
  if (!*state) return std::unexpected(StoreError{"the sync tables have lost this device's record"});
  // Local writes captured so far are stamped before the merge, so that it meets them as recorded
  // changes rather than as writes still waiting for a stamp.
  if (auto done = sealLocalWrites(c, **state); !done) return failed(done.error());
  auto registers = Registers::prepare(c);
  if (!registers) return failed(registers.error());
  // The flag must be on for both the merge and materialize, and off again before the commit. An
  // error in between returns early, and the rollback undoes what this transaction wrote.
  if (auto done = setApplying(c, true); !done) return failed(done.error());
  auto touched = mergeBatch(*registers, **state, device, *batch);
  if (!touched) return failed(touched.error());
  auto changes = materialize(c, *touched);
  if (!changes) return failed(changes.error());
  if (auto done = setApplying(c, false); !done) return failed(done.error());
  if (auto done = saveState(c, **state); !done) return failed(done.error());
  // Recorded in the same transaction as the batch's changes: after a crash a batch is either
  // applied and counted or neither, so it is not skipped or merged twice.
  auto record = db::Statement::prepare(c, "INSERT OR REPLACE INTO sync_applied (device, number) VALUES (?1, ?2)");
  if (!record) return failed(record.error());
  if (auto done = record->bind(1, device).bind(2, static_cast<std::int64_t>(number)).run(); !done) return failed(done.error());
  if (auto done = transaction->commit(); !done) return failed(done.error());
  // Called after the commit, so a listener that reads the database through another connection
  // finds the new rows. It runs on the caller's thread, and a batch that changed nothing stays
  // silent.
  if (onApplied_ && !changes->empty()) onApplied_(*changes);
  return {};
}

}  // namespace nubo::sync
