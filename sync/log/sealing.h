#pragma once

#include <cstddef>
#include <expected>

#include "sync/log/sync_state.h"

// Seals the outbox into numbered batches of this device, each immutable from then on and kept
// until published. Sealing before every merge makes what this device wrote before seeing a
// remote change go out exactly as it stood then.
namespace nubo::sync {

// Rows per batch: a first sync of a large list becomes several files of bounded size.
inline constexpr std::size_t kRowsPerBatch = 2000;

std::expected<void, db::Error> sealOutbox(sqlite3* connection, SyncState& state, std::size_t rowsPerBatch = kRowsPerBatch);

}  // namespace nubo::sync
