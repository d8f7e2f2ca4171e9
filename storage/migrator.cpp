/*
 * Compares a list of migrations with the ledger table in the database and applies those the ledger
 * lacks. runMigrations hashes every text first, then creates the ledger if needed, refuses a
 * ledger that holds a failed or unknown version, and only then walks the list by version. Each
 * pending migration goes through apply, which puts the script and its ledger row in one
 * transaction, so that the two are kept or lost together. The ledger is the only state carried
 * from one run to the next.
 */
#include "storage/migrator.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>

#include "storage/sha384.h"
#include "storage/sqlite_support.h"

namespace nubo::storage {
namespace {

const std::string kLedger(kMigrationLedger);

// Used for failures outside a migration's own script; a failing script is reported with its
// version instead.
bridge::Failure otherFailure(const bridge::Failure& failure) { return failure.within("while executing migrations: "); }

std::unexpected<bridge::Failure> migrationFailure(std::int64_t version, std::string_view rest) {
  return bridge::fail(bridge::FailureCode::failed, "migration " + std::to_string(version) + " " + std::string(rest));
}

std::expected<StatementHandle, bridge::Failure> prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
    return std::unexpected(databaseError(db));
  }
  return StatementHandle(raw);
}

// The result is ignored: the caller already holds the failure to report, and SQLite may have ended
// the transaction itself on some errors.
void rollBack(sqlite3* db) { sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr); }

// IF NOT EXISTS leaves an existing ledger as it is, so a column changed here would not reach
// databases that already have one.
std::expected<void, bridge::Failure> createLedger(sqlite3* db) {
  return runScript(db, "CREATE TABLE IF NOT EXISTS " + kLedger +
                           " (\n"
                           "    version BIGINT PRIMARY KEY,\n"
                           "    description TEXT NOT NULL,\n"
                           "    installed_on TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,\n"
                           "    success BOOLEAN NOT NULL,\n"
                           "    checksum BLOB NOT NULL,\n"
                           "    execution_time BIGINT NOT NULL\n"
                           ")");
}

// The lowest version recorded as not applied successfully, if any.
std::expected<std::optional<std::int64_t>, bridge::Failure> firstDirtyVersion(sqlite3* db) {
  auto statement = prepare(db, "SELECT version FROM " + kLedger + " WHERE success = false ORDER BY version LIMIT 1");
  if (!statement) return std::unexpected(statement.error());
  const int rc = sqlite3_step(statement->get());
  if (rc == SQLITE_ROW) return sqlite3_column_int64(statement->get(), 0);
  if (rc != SQLITE_DONE) return std::unexpected(databaseError(db));
  return std::nullopt;
}

using Checksum = std::string;  // the digest's bytes

std::expected<std::map<std::int64_t, Checksum>, bridge::Failure> appliedMigrations(sqlite3* db) {
  auto statement = prepare(db, "SELECT version, checksum FROM " + kLedger + " ORDER BY version");
  if (!statement) return std::unexpected(statement.error());
  std::map<std::int64_t, Checksum> applied;
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(statement->get())) == SQLITE_ROW) {
    // SQLite gives a null pointer for an empty blob; the empty checksum it becomes equals no
    // 48-byte digest, so a listed version is later reported as modified.
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement->get(), 1));
    const int size = sqlite3_column_bytes(statement->get(), 1);
    applied.emplace(sqlite3_column_int64(statement->get(), 0),
                    bytes != nullptr ? Checksum(bytes, static_cast<std::size_t>(size)) : Checksum());
  }
  // The loop also ends on an error, and a half-read ledger would make applied migrations look
  // pending.
  if (rc != SQLITE_DONE) return std::unexpected(databaseError(db));
  return applied;
}

// execution_time stays -1 until recordExecutionTime replaces it after the commit. SQLITE_STATIC
// makes SQLite read the caller's bytes in place, so `migration` and `checksum` must stay unchanged
// until the insert has run.
std::expected<void, bridge::Failure> recordApplied(sqlite3* db, const Migration& migration, const Checksum& checksum) {
  auto statement = prepare(db, "INSERT INTO " + kLedger +
                                   " (version, description, success, checksum, execution_time)"
                                   " VALUES (?1, ?2, TRUE, ?3, -1)");
  if (!statement) return std::unexpected(statement.error());
  sqlite3_bind_int64(statement->get(), 1, migration.version);
  sqlite3_bind_text64(statement->get(), 2, migration.description.data(), migration.description.size(), SQLITE_STATIC,
                      SQLITE_UTF8);
  sqlite3_bind_blob64(statement->get(), 3, checksum.data(), checksum.size(), SQLITE_STATIC);
  if (sqlite3_step(statement->get()) != SQLITE_DONE) return std::unexpected(databaseError(db));
  return {};
}

std::expected<void, bridge::Failure> recordExecutionTime(sqlite3* db, std::int64_t version, std::int64_t nanoseconds) {
  auto statement = prepare(db, "UPDATE " + kLedger + " SET execution_time = ?1 WHERE version = ?2");
  if (!statement) return std::unexpected(statement.error());
  sqlite3_bind_int64(statement->get(), 1, nanoseconds);
  sqlite3_bind_int64(statement->get(), 2, version);
  if (sqlite3_step(statement->get()) != SQLITE_DONE) return std::unexpected(databaseError(db));
  return {};
}

std::expected<void, bridge::Failure> apply(sqlite3* db, const Migration& migration, const Checksum& checksum) {
  const auto started = std::chrono::steady_clock::now();
  if (auto begun = runScript(db, "BEGIN"); !begun) return std::unexpected(otherFailure(begun.error()));
  if (auto ran = runScript(db, migration.sql); !ran) {
    rollBack(db);
    return std::unexpected(ran.error().within("while executing migration " + std::to_string(migration.version) + ": "));
  }
  if (auto recorded = recordApplied(db, migration, checksum); !recorded) {
    rollBack(db);
    return std::unexpected(otherFailure(recorded.error()));
  }
  if (auto committed = runScript(db, "COMMIT"); !committed) {
    // A COMMIT that fails, for instance because the database is busy, can leave the transaction
    // open.
    rollBack(db);
    return std::unexpected(otherFailure(committed.error()));
  }
  // Measured after the commit so that its cost counts too. A failure to store the time ends the
  // run, but the migration stays applied with -1.
  const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started);
  if (auto timed = recordExecutionTime(db, migration.version, elapsed.count()); !timed) {
    return std::unexpected(otherFailure(timed.error()));
  }
  return {};
}

}  // namespace

std::expected<void, bridge::Failure> runMigrations(sqlite3* db, const std::vector<Migration>& migrations) {
  struct Resolved {
    const Migration* migration;
    Checksum checksum;
  };
  std::vector<Resolved> resolved;
  resolved.reserve(migrations.size());
  for (const Migration& migration : migrations) {
    // Hashing comes before any access to the database, so a failed digest changes nothing there.
    auto digest = sha384(migration.sql);
    if (!digest) return bridge::fail(bridge::FailureCode::failed, "while executing migrations: " + digest.error());
    resolved.push_back({&migration, Checksum(digest->begin(), digest->end())});
  }
  std::ranges::sort(resolved, {}, [](const Resolved& r) { return r.migration->version; });

  if (auto created = createLedger(db); !created) return std::unexpected(otherFailure(created.error()));

  auto dirty = firstDirtyVersion(db);
  if (!dirty) return std::unexpected(otherFailure(dirty.error()));
  if (*dirty) {
    return migrationFailure(**dirty, "is partially applied; fix and remove row from `" + kLedger + "` table");
  }

  auto applied = appliedMigrations(db);
  if (!applied) return std::unexpected(otherFailure(applied.error()));
  // The whole ledger is checked before anything is applied: with 1 to 5 in the list and a recorded
  // 6, the run fails here even if 5 is pending.
  for (const auto& [version, checksum] : *applied) {
    const bool known =
        std::ranges::any_of(resolved, [&](const Resolved& r) { return r.migration->version == version; });
    if (!known) {
      return migrationFailure(version, "was previously applied but is missing in the resolved migrations");
    }
  }

  // Gaps are filled too: with 1 and 3 recorded out of 1 to 5, versions 2, 4 and 5 run. Checksums
  // are compared during this walk, so a changed text for 3 is found after 2 has been committed.
  for (const Resolved& next : resolved) {
    if (auto recorded = applied->find(next.migration->version); recorded != applied->end()) {
      if (recorded->second != next.checksum) {
        return migrationFailure(next.migration->version, "was previously applied but has been modified");
      }
      continue;
    }
    if (auto done = apply(db, *next.migration, next.checksum); !done) return done;
  }
  return {};
}

}  // namespace nubo::storage
