#pragma once

#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "bridge/failure.h"
#include "bridge/service.h"
#include "storage/sqlite_support.h"

namespace nubo::storage {

// The words of a runs export, which the page owns with every other text the user reads: the
// header line and the label of each status (a status without one is written as stored).
struct RunsCsvTexts {
  std::vector<std::string> header;
  std::vector<std::pair<std::string, std::string>> statusLabels;
};

// Reads {header: [text], statusLabels: {status: text}} from a request's arguments.
std::expected<RunsCsvTexts, bridge::Failure> runsCsvTextsFrom(const bridge::Json& args);

// Comma-separated text as spreadsheets read it: a byte-order mark so that they take it as
// UTF-8, every record ended by CR LF, and a field holding a comma, a double quote or a line
// break enclosed in double quotes with its quotes doubled.
std::string csvText(const std::vector<std::vector<std::string>>& records);

// Every run of the database as a record, oldest first: the local day and times it ran (a run
// is stored when it ends), its result, its seconds, its task's title and the task's ancestors
// as "A / B". A task still in the outline gives its titles as they are now; a deleted task or a
// typed title gives what the run stored when it ended. Tasks and runs are read in one snapshot.
std::expected<std::string, bridge::Failure> runsCsv(sqlite3* db, const RunsCsvTexts& texts);

}  // namespace nubo::storage
