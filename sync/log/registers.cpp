/*
 * Keeps the per-field sync state in SQLite through a set of prepared statements. Each call binds
 * kind, row id and field as parameters 1 to 3 through bindKey, then adds its own from 4 on. Copies
 * of a Registers object share the same statements, so a statement that was stepped has to be reset
 * before its next use. markSuperseded and recordLoser work as a pair: whichever runs first for a
 * version, no conflict record for it remains.
 */
#include "sync/log/registers.h"

#include <memory>

namespace nubo::sync {

struct Registers::Statements {
  db::Statement get, put, addOutbox, inOutbox, addSuperseded, dropConflict, isSuperseded, recordConflict;
};

namespace {

db::Statement& bindKey(db::Statement& statement, const FieldKey& key) {
  return statement.bind(1, static_cast<std::int64_t>(key.kind)).bind(2, key.rowId).bind(3, static_cast<std::int64_t>(key.field));
}

// The answer is taken before the reset, which frees the shared statement for the next lookup. An
// error passes through unchanged.
std::expected<bool, db::Error> exists(db::Statement& statement) {
  auto row = statement.step();
  statement.reset();
  return row;
}

}  // namespace

std::expected<Registers, db::Error> Registers::prepare(sqlite3* connection) {
  // The order must match the members of Statements, because the prepared statements are moved into
  // them by position. A text added in the middle would shift all later ones.
  const char* sql[] = {
      "SELECT value, hlc, device, base_hlc, base_device, previous, has_previous FROM sync_fields "
      "WHERE kind = ?1 AND row_id = ?2 AND field = ?3",
      "INSERT OR REPLACE INTO sync_fields (kind, row_id, field, value, hlc, device, base_hlc, base_device, previous, has_previous) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
      "INSERT OR IGNORE INTO sync_outbox (kind, row_id, field) VALUES (?1, ?2, ?3)",
      "SELECT 1 FROM sync_outbox WHERE kind = ?1 AND row_id = ?2 AND field = ?3",
      "INSERT OR IGNORE INTO sync_superseded (kind, row_id, field, hlc, device) VALUES (?1, ?2, ?3, ?4, ?5)",
      "DELETE FROM sync_conflicts WHERE kind = ?1 AND row_id = ?2 AND field = ?3 AND hlc = ?4 AND device = ?5",
      "SELECT 1 FROM sync_superseded WHERE kind = ?1 AND row_id = ?2 AND field = ?3 AND hlc = ?4 AND device = ?5",
      "INSERT OR IGNORE INTO sync_conflicts (kind, row_id, field, value, hlc, device) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
  };
  std::vector<db::Statement> prepared;
  for (const char* text : sql) {
    auto statement = db::Statement::prepare(connection, text);
    if (!statement) return std::unexpected(statement.error());
    prepared.push_back(std::move(*statement));
  }
  auto s = std::make_shared<Statements>(Statements{std::move(prepared[0]), std::move(prepared[1]), std::move(prepared[2]),
                                                   std::move(prepared[3]), std::move(prepared[4]), std::move(prepared[5]),
                                                   std::move(prepared[6]), std::move(prepared[7])});
  return Registers(std::move(s));
}

std::expected<std::optional<Register>, db::Error> Registers::get(const FieldKey& key) {
  auto& q = bindKey(s_->get, key);
  auto row = q.step();
  if (!row) return std::unexpected(row.error());
  std::optional<Register> found;
  if (*row) {
    Register r{q.value(0), Version{static_cast<Hlc>(q.integer(1)), q.text(2)}, std::nullopt, std::nullopt};
    // A null base_device means no base. The stamp alone could not tell, since 0 is a possible
    // clock value.
    if (!q.isNull(4)) r.base = Version{static_cast<Hlc>(q.integer(3)), q.text(4)};
    // The flag is needed because the previous value may itself be NULL: a task that stood at the
    // top level has a previous parent, and it is NULL.
    if (q.integer(6) != 0) r.previous = q.value(5);
    found = std::move(r);
  }
  q.reset();
  return found;
}

std::expected<void, db::Error> Registers::put(const FieldKey& key, const Register& r) {
  auto& q = bindKey(s_->put, key);
  // Stamps go in as signed 64-bit integers and are cast back in get, which preserves all bits.
  q.bindValue(4, r.value).bind(5, static_cast<std::int64_t>(r.version.hlc)).bind(6, r.version.device);
  // Without a base, parameters 7 and 8 are not bound here and must read as NULL. As the statement
  // is reused, this counts on no binding surviving from an earlier put.
  if (r.base) q.bind(7, static_cast<std::int64_t>(r.base->hlc)).bind(8, r.base->device);
  if (r.previous) q.bindValue(9, *r.previous);
  q.bind(10, static_cast<std::int64_t>(r.previous ? 1 : 0));
  return q.run();
}

std::expected<void, db::Error> Registers::addToOutbox(const FieldKey& key) { return bindKey(s_->addOutbox, key).run(); }

std::expected<bool, db::Error> Registers::inOutbox(const FieldKey& key) { return exists(bindKey(s_->inOutbox, key)); }

std::expected<void, db::Error> Registers::markSuperseded(const FieldKey& key, const Version& version) {
  // The version is noted first, which stops later calls of recordLoser; the delete then removes a
  // record made earlier. Repeating the call changes nothing.
  auto added = bindKey(s_->addSuperseded, key).bind(4, static_cast<std::int64_t>(version.hlc)).bind(5, version.device).run();
  if (!added) return added;
  return bindKey(s_->dropConflict, key).bind(4, static_cast<std::int64_t>(version.hlc)).bind(5, version.device).run();
}

std::expected<bool, db::Error> Registers::isSuperseded(const FieldKey& key, const Version& version) {
  return exists(bindKey(s_->isSuperseded, key).bind(4, static_cast<std::int64_t>(version.hlc)).bind(5, version.device));
}

std::expected<void, db::Error> Registers::recordLoser(const FieldKey& key, const Value& value, const Version& version) {
  auto superseded = isSuperseded(key, version);
  if (!superseded) return std::unexpected(superseded.error());
  // A replaced version is no conflict, so this counts as success and stores nothing.
  if (*superseded) return {};
  return bindKey(s_->recordConflict, key)
      .bindValue(4, value)
      .bind(5, static_cast<std::int64_t>(version.hlc))
      .bind(6, version.device)
      .run();
}

}  // namespace nubo::sync
