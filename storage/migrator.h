#pragma once

#include <sqlite3.h>

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/failure.h"
#include "storage/migration.h"

namespace nubo::storage {

// The table in which every applied migration is recorded with the SHA-384 checksum of its text.
inline constexpr std::string_view kMigrationLedger = "_nubo_migrations";

// Brings the database up to date with `migrations`: checks the ledger against the list and
// applies, in ascending version order, every migration the ledger lacks, each in a transaction
// of its own. A failing migration leaves no trace and stops the run; the ones before it stay.
std::expected<void, bridge::Failure> runMigrations(sqlite3* db, const std::vector<Migration>& migrations);

}  // namespace nubo::storage
