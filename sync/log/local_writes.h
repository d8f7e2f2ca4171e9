#pragma once

#include <cstdint>
#include <expected>

#include "sync/log/registers.h"
#include "sync/log/sync_state.h"

// Turns this device's own writes into versioned field writes waiting in the outbox: first the
// whole content of the tables when sync starts, then whatever the capture triggers noted.
namespace nubo::sync {

// The next step of the first snapshot: up to `maxRows` rows of tasks, then of task_histories,
// in id order after where the last step ended, each as this device's write stamped now.
// Advances the snapshot's place in `state`; no kind left there means every row is recorded.
std::expected<void, db::Error> recordSnapshotStep(sqlite3* connection, Registers& registers, SyncState& state,
                                                  std::int64_t nowMillis, int maxRows);

// Stamps the captured writes in the order they were made, each with the clock at its own
// wall-clock time, reading the values from the rows as they stand now; empties the capture.
// A field that already holds the value written gets no new version. Writing a row asserts
// that it exists, so an edit made after another device's deletion brings the row back.
std::expected<void, db::Error> stampCaptured(sqlite3* connection, Registers& registers, SyncState& state);

}  // namespace nubo::sync
