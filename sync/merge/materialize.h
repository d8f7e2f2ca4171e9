#pragma once

#include <expected>
#include <set>
#include <string>

#include "sync/merge/merge_batch.h"

// Writes the merged state into the tables the page reads: tasks as the repaired tree places
// them, and the touched runs as their fields stand. Only rows that differ are written. A row
// whose creation has not arrived yet (an edit from one device delivered before another
// device's creation of that row) waits until its fields are complete.
namespace nubo::sync {

struct AppliedChanges {
  std::set<std::string> taskIds;  // rows of tasks added, changed or removed
  std::set<std::string> runIds;   // rows of task_histories added, changed or removed
  bool empty() const { return taskIds.empty() && runIds.empty(); }
};

std::expected<AppliedChanges, db::Error> materialize(sqlite3* connection, const std::set<RowRef>& touched);

}  // namespace nubo::sync
