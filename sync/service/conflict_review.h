#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <sqlite3.h>

// The values that lost a merge and were kept so the user can look at them and bring one back.
namespace nubo::sync::service {

struct Conflict {
  std::string id;  // names the record: kind, row, field, clock and device
  std::optional<std::string> taskId;
  std::optional<std::string> runId;
  std::string title;  // the row's title (a run's snapshot), for people
  std::string field;  // "title", "parent", "position", "done", "today", "exists", or the column's name
  std::optional<std::string> lostValue;
  std::optional<std::string> keptValue;
  std::string at;  // when the lost value was written, ISO 8601 UTC
};

struct ReviewError {
  std::string text;
  bool unknownId = false;  // the id names no open conflict (restored already, or made up)
};

// Open conflicts, newest first.
std::expected<std::vector<Conflict>, ReviewError> openConflicts(sqlite3* connection);
std::expected<std::int64_t, ReviewError> countOpenConflicts(sqlite3* connection);

// Writes the lost value back as an ordinary edit of this device (the capture triggers log it, so
// it syncs like any other edit and wins over what replaced it). A deletion that lost is
// restored by deleting again (a task with everything under it); a row that was deleted while
// it was edited elsewhere comes back with its last known fields.
std::expected<void, ReviewError> restoreConflict(sqlite3* connection, const std::string& id);

}  // namespace nubo::sync::service
