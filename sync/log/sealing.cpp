/*
 * Packs the waiting field writes into encoded batches and stores each under the next number. The
 * rows come sorted by kind and id, so the fields of one row arrive together and form one
 * RowWrites. The outbox is emptied only after the last batch is stored. state.nextBatch advances
 * in memory, so the caller must save the state in the same transaction.
 */
#include "sync/log/sealing.h"

#include "sync/log/batch.h"

namespace nubo::sync {

std::expected<void, db::Error> sealOutbox(sqlite3* connection, SyncState& state, std::size_t rowsPerBatch) {
  auto pending = db::Statement::prepare(
      connection,
      "SELECT o.kind, o.row_id, o.field, f.value, f.hlc, f.base_hlc, f.base_device, f.previous, f.has_previous "
      "FROM sync_outbox o JOIN sync_fields f USING (kind, row_id, field) ORDER BY o.kind, o.row_id, o.field");
  if (!pending) return std::unexpected(pending.error());
  auto insert = db::Statement::prepare(connection, "INSERT INTO sync_outgoing (number, bytes) VALUES (?1, ?2)");
  if (!insert) return std::unexpected(insert.error());

  Batch batch;
  auto flush = [&]() -> std::expected<void, db::Error> {
    // An empty outbox therefore uses up no batch number.
    if (batch.rows.empty()) return {};
    auto bytes = encode(batch);
    insert->bind(1, static_cast<std::int64_t>(state.nextBatch));
    insert->bindBlob(2, bytes);
    if (auto done = insert->run(); !done) return done;
    ++state.nextBatch;
    batch.rows.clear();
    return {};
  };

  for (;;) {
    auto row = pending->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) break;
    auto kind = static_cast<RowKind>(pending->integer(0));
    std::string id = pending->text(1);
    if (batch.rows.empty() || batch.rows.back().kind != kind || batch.rows.back().id != id) {
      // The limit is tested only when a new row begins, so a row is never split between batches.
      // With a limit of 2000, 4500 rows give batches of 2000, 2000 and 500.
      if (batch.rows.size() == rowsPerBatch) {
        if (auto done = flush(); !done) return done;
      }
      batch.rows.push_back(RowWrites{kind, std::move(id), {}});
    }
    FieldWrite write{static_cast<int>(pending->integer(2)), pending->value(3), static_cast<Hlc>(pending->integer(4)),
                     std::nullopt, std::nullopt};
    if (!pending->isNull(6)) write.base = Version{static_cast<Hlc>(pending->integer(5)), pending->text(6)};
    if (pending->integer(8) != 0) write.previous = pending->value(7);
    batch.rows.back().fields.push_back(std::move(write));
  }
  pending->reset();
  if (auto done = flush(); !done) return done;
  return db::exec(connection, "DELETE FROM sync_outbox");
}

}  // namespace nubo::sync
