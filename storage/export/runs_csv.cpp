/*
 * Turns the stored task runs into CSV text. An export first walks the task outline into a map from
 * task id to titles, then steps through the runs in order of creation, looks each task up in that
 * map and appends one eight-field record to a growing string. Both queries run inside one
 * transaction on the caller's connection, and the first failure discards the text built so far.
 * The small helpers convert single columns, timestamps and fields; the request's header and labels
 * are checked separately, before any export.
 */
#include "storage/export/runs_csv.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "bridge/arguments.h"

namespace nubo::storage {
namespace {

std::unexpected<bridge::Failure> invalidTexts(std::string_view name, std::string_view what) {
  return bridge::fail(bridge::FailureCode::invalidArgument,
                      "invalid arguments: `" + std::string(name) + "` must be " + std::string(what));
}

void appendField(std::string& out, std::string_view value) {
  // A plain value is copied as it is, while say "hi" becomes "say ""hi""" with the outer quotes
  // added.
  if (value.find_first_of("\",\r\n") == std::string_view::npos) {
    out += value;
    return;
  }
  out += '"';
  for (const char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void appendRecord(std::string& out, const std::vector<std::string>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    appendField(out, fields[i]);
  }
  out += "\r\n";
}

std::string_view columnText(sqlite3_stmt* statement, int column) {
  // The text is fetched before its byte count, since the fetch may convert the value. The view
  // points into SQLite's memory and lasts only until the next step or a conversion of the same
  // column.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text == nullptr ? std::string_view() : std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

// A number as the page writes one: integers without a fraction, others in their shortest form.
std::string numberText(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
      return std::to_string(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT: {
      const double value = sqlite3_column_double(statement, column);
      if (std::trunc(value) == value && std::fabs(value) < 1e21) return std::to_string(static_cast<std::int64_t>(value));
      char buffer[32];
      // Without a precision, to_chars writes the fewest digits that read back as the same double,
      // so 2.5 becomes "2.5"; 32 bytes hold the longest such form.
      const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
      return std::string(buffer, written.ptr);
    }
    default:
      return std::string(columnText(statement, column));
  }
}

double secondsOf(sqlite3_stmt* statement, int column) {
  if (sqlite3_column_type(statement, column) == SQLITE_INTEGER) return static_cast<double>(sqlite3_column_int64(statement, column));
  // A NULL reads as 0.0 here, which makes a run start at the moment it ended.
  return sqlite3_column_double(statement, column);
}

// Milliseconds since the epoch of a stored timestamp ("2026-06-01T01:00:00.000Z", the seconds
// and their fraction optional); nothing for any other text.
std::optional<double> storedInstant(std::string_view text) {
  const std::string copy(text);
  std::tm parts{};
  int consumed = 0;
  // %n records the characters read without counting as a conversion. Requiring 16, the length of
  // "2026-06-01T01:00", refuses shortened forms such as "2026-6-1T1:00".
  if (std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d%n", &parts.tm_year, &parts.tm_mon, &parts.tm_mday, &parts.tm_hour,
                  &parts.tm_min, &consumed) != 5 || consumed != 16) {
    return std::nullopt;
  }
  std::string_view rest = text.substr(16);
  int milliseconds = 0;
  if (rest.size() >= 3 && rest[0] == ':') {
    if (rest[1] < '0' || rest[1] > '9' || rest[2] < '0' || rest[2] > '9') return std::nullopt;
    parts.tm_sec = (rest[1] - '0') * 10 + (rest[2] - '0');
    rest.remove_prefix(3);
    if (!rest.empty() && rest[0] == '.') {
      rest.remove_prefix(1);
      int digits = 0;
      while (!rest.empty() && rest[0] >= '0' && rest[0] <= '9') {
        // Past the thousandths, digits are read but do not count.
        if (digits < 3) milliseconds = milliseconds * 10 + (rest[0] - '0');
        ++digits;
        rest.remove_prefix(1);
      }
      if (digits == 0) return std::nullopt;
      // Pads a short fraction to thousandths: ".5" arrives as 5 with one digit and becomes 500,
      // while ".1239" is already 123.
      for (; digits < 3; ++digits) milliseconds *= 10;
    }
  }
  if (rest != "Z") return std::nullopt;
  // tm counts years from 1900 and months from zero, so 2026-06 becomes 126 and 5; timegm then
  // reads the fields as UTC.
  parts.tm_year -= 1900;
  parts.tm_mon -= 1;
  return static_cast<double>(timegm(&parts)) * 1000.0 + milliseconds;
}

struct LocalParts {
  std::string date;
  std::string time;
};

// The local day and time of an instant; a time value drops its fraction of a millisecond, as
// the page's dates do.
LocalParts localParts(double epochMs) {
  const auto ms = static_cast<std::int64_t>(std::trunc(epochMs));
  // Rounds down for instants before 1970 too, where plain division would round towards zero: -1 ms
  // gives second -1, -1000 gives -1 and -1001 gives -2.
  const std::time_t seconds = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  char date[32];
  char time[16];
  std::snprintf(date, sizeof date, "%d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return {date, time};
}

std::vector<std::string> snapshotAncestors(std::string_view snapshot) {
  std::vector<std::string> titles;
  // With exceptions turned off, malformed text yields a discarded value that is not an array, so a
  // NULL or broken snapshot gives no ancestors.
  const auto parsed = bridge::Json::parse(snapshot, nullptr, false);
  if (!parsed.is_array()) return titles;
  for (const auto& title : parsed) {
    if (title.is_string()) titles.push_back(title.get<std::string>());
  }
  return titles;
}

// Every task reachable from the top of the outline with its titles from the top down; a task
// whose parent is missing is not in the outline, just as the task list does not show it.
using TaskPaths = std::unordered_map<std::string, std::vector<std::string>>;

std::expected<TaskPaths, bridge::Failure> outlinePaths(sqlite3* db) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT id, parent_id, title FROM tasks", -1, &raw, nullptr) != SQLITE_OK) {
    return std::unexpected(databaseError(db));
  }
  StatementHandle statement(raw);
  std::unordered_map<std::string, std::vector<std::pair<std::string, std::string>>> childrenOf;
  std::vector<std::pair<std::string, std::string>> roots;
  int rc = SQLITE_OK;
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    std::pair<std::string, std::string> task{std::string(columnText(raw, 0)), std::string(columnText(raw, 2))};
    // Rows come in no set order, so children are grouped by parent id first and linked only after
    // all of them are read.
    if (sqlite3_column_type(raw, 1) == SQLITE_NULL) roots.push_back(std::move(task));
    else childrenOf[std::string(columnText(raw, 1))].push_back(std::move(task));
  }
  if (rc != SQLITE_DONE) return std::unexpected(databaseError(db));

  TaskPaths paths;
  // Walked with a list of its own, so that a deep outline cannot exhaust the call stack.
  std::vector<std::pair<std::string, const std::vector<std::string>*>> pending;
  for (auto& [id, title] : roots) {
    // The map's elements stay in place when it grows, so the pointers kept in pending remain valid
    // through later insertions.
    auto [at, added] = paths.emplace(id, std::vector<std::string>{title});
    if (added) pending.emplace_back(id, &at->second);
  }
  while (!pending.empty()) {
    // Copied out, not referenced, because pop_back destroys the entry and the loop below pushes
    // new ones.
    auto [id, path] = pending.back();
    pending.pop_back();
    const auto children = childrenOf.find(id);
    if (children == childrenOf.end()) continue;
    for (auto& [childId, title] : children->second) {
      std::vector<std::string> childPath = *path;
      childPath.push_back(title);
      auto [at, added] = paths.emplace(childId, std::move(childPath));
      // An id that already has a path is not queued again, so each is expanded at most once and
      // the walk ends.
      if (added) pending.emplace_back(childId, &at->second);
    }
  }
  return paths;
}

std::string joined(const std::vector<std::string>& titles, std::size_t count) {
  std::string path;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) path += " / ";
    path += titles[i];
  }
  return path;
}

std::expected<void, bridge::Failure> appendRuns(sqlite3* db, const RunsCsvTexts& texts, const TaskPaths& paths,
                                                std::string& out) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db,
                         "SELECT task_id, status, elapsed_time, target_time, title_snapshot, ancestor_titles_snapshot, "
                         "created_at FROM task_histories ORDER BY created_at, id",
                         -1, &raw, nullptr) != SQLITE_OK) {
    return std::unexpected(databaseError(db));
  }
  StatementHandle statement(raw);
  // Reused for every row, so each pass must set or clear all eight fields or the previous run's
  // values would show through.
  std::vector<std::string> fields(8);
  int rc = SQLITE_OK;
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    const auto ended = storedInstant(columnText(raw, 6));
    if (ended) {
      const LocalParts end = localParts(*ended);
      const LocalParts start = localParts(*ended - secondsOf(raw, 2) * 1000.0);
      fields[0] = end.date;
      // The start is the end minus the elapsed seconds, and carries its date only when the day
      // differs: an end at 00:10:00 on 2026-06-01 after 1200 seconds gives "2026-05-31 23:50:00".
      fields[1] = start.date == end.date ? start.time : start.date + " " + start.time;
      fields[2] = end.time;
    } else {
      // A timestamp that is not one has no day or time to write.
      fields[0].clear();
      fields[1].clear();
      fields[2].clear();
    }
    const std::string_view status = columnText(raw, 1);
    fields[3] = status;
    for (const auto& [stored, label] : texts.statusLabels) {
      // The first matching label wins; without a match the stored status set above stays.
      if (stored == status) {
        fields[3] = label;
        break;
      }
    }
    fields[4] = numberText(raw, 2);
    fields[5] = numberText(raw, 3);
    // A run without a task id, or whose task has no path in the outline, falls through to the
    // titles stored with it.
    const auto live = sqlite3_column_type(raw, 0) == SQLITE_NULL ? paths.end() : paths.find(std::string(columnText(raw, 0)));
    if (live != paths.end()) {
      // Every path ends with the task's own title, so back() always exists and the join leaves out
      // that last entry.
      fields[6] = live->second.back();
      fields[7] = joined(live->second, live->second.size() - 1);
    } else {
      fields[6] = columnText(raw, 4);
      const auto ancestors = snapshotAncestors(columnText(raw, 5));
      fields[7] = joined(ancestors, ancestors.size());
    }
    appendRecord(out, fields);
  }
  if (rc != SQLITE_DONE) return std::unexpected(databaseError(db));
  return {};
}

}  // namespace

std::expected<RunsCsvTexts, bridge::Failure> runsCsvTextsFrom(const bridge::Json& args) {
  RunsCsvTexts texts;
  auto header = bridge::optionalList(args, "header");
  if (!header) return std::unexpected(header.error());
  // A null pointer is refused here as well, so the header is required even though it is read
  // through the optional reader.
  if (*header == nullptr) return invalidTexts("header", "a list of texts");
  for (const auto& title : **header) {
    if (!title.is_string()) return invalidTexts("header", "a list of texts");
    texts.header.push_back(title.get<std::string>());
  }
  auto labels = bridge::optionalObject(args, "statusLabels");
  if (!labels) return std::unexpected(labels.error());
  if (*labels == nullptr) return invalidTexts("statusLabels", "an object of texts");
  for (const auto& [status, label] : (*labels)->items()) {
    if (!label.is_string()) return invalidTexts("statusLabels", "an object of texts");
    texts.statusLabels.emplace_back(status, label.get<std::string>());
  }
  return texts;
}

std::string csvText(const std::vector<std::vector<std::string>>& records) {
  std::string out = "\xEF\xBB\xBF";
  for (const auto& record : records) appendRecord(out, record);
  return out;
}

std::expected<std::string, bridge::Failure> runsCsv(sqlite3* db, const RunsCsvTexts& texts) {
  // One read transaction: the paths and the runs come from the same state of the database.
  if (auto begun = runScript(db, "BEGIN"); !begun) return std::unexpected(begun.error());
  std::string out = csvText({texts.header});
  auto paths = outlinePaths(db);
  std::expected<void, bridge::Failure> written;
  if (!paths) written = std::unexpected(paths.error());
  else written = appendRuns(db, texts, *paths, out);
  // Reached after a failed read too, so that an error does not leave the connection inside the
  // transaction. The connection must not be in one on entry, since BEGIN does not nest.
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  if (!written) return std::unexpected(written.error());
  return out;
}

}  // namespace nubo::storage
