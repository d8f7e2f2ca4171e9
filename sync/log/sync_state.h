#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "sync/log/hlc.h"
#include "sync/sqlite_access.h"

// The one row of sync_state: this device's id, its clock and the number its next batch gets.
// Read and written inside the engine's transactions only.
namespace nubo::sync {

struct SyncState {
  std::string deviceId;
  Hlc clock = 0;
  std::uint64_t nextBatch = 1;
  // Where the first snapshot stands: the kind being recorded and the last id recorded; no kind
  // once every row has been recorded.
  std::optional<int> snapshotKind = 0;
  std::string snapshotAfter;
};

std::expected<std::optional<SyncState>, db::Error> readState(sqlite3* connection);
std::expected<void, db::Error> createState(sqlite3* connection, const SyncState& state);
std::expected<void, db::Error> saveState(sqlite3* connection, const SyncState& state);
// While set, the capture triggers leave the engine's own writes alone.
std::expected<void, db::Error> setApplying(sqlite3* connection, bool applying);

}  // namespace nubo::sync
