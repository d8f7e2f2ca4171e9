#pragma once

#include <expected>
#include <set>
#include <string>
#include <utility>

#include "sync/log/batch.h"
#include "sync/log/registers.h"
#include "sync/log/sync_state.h"

// Merges another device's batch into the registers, field by field: the later version wins
// (clock, then device id), whatever order batches arrive in, so every device that has seen the
// same writes holds the same winners. A value that loses, either the one held or the one
// arriving, becomes a conflict record unless some writer had seen it and replaced it on purpose.
namespace nubo::sync {

using RowRef = std::pair<RowKind, std::string>;

// The rows whose registers changed. The clock moves past every stamp seen.
std::expected<std::set<RowRef>, db::Error> mergeBatch(Registers& registers, SyncState& state, const std::string& device,
                                                      const Batch& batch);

}  // namespace nubo::sync
