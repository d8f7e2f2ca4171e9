/*
 * Builds the pieces the storage tests share: temporary folders, a raw SQLite connection, request
 * arguments and shorthands that turn the service's results into bridge replies. RawDatabase
 * reports failures by throwing, which fails the running test, while the request helpers pass the
 * service's error on. A select from the fixture goes through selectParsed() and selectText(), so
 * its rows are written as JSON text and then parsed again.
 */
#include "storage/tests/test_support.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "storage/migrations.h"

namespace nubo::storage::testing {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "nubo-storage-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

ConfigFolderLookup folderLookup(std::filesystem::path folder) {
  return [folder = std::move(folder)]() -> std::expected<std::filesystem::path, std::string> { return folder; };
}

RawDatabase::RawDatabase(const std::filesystem::path& file) {
  sqlite3* raw = nullptr;
  // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new empty database.
  const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  // SQLite can hand back a handle even when opening fails, so it is owned before the throw.
  db_.reset(raw);
  if (rc != SQLITE_OK) throw std::runtime_error("cannot open " + file.string());
  sqlite3_busy_timeout(raw, 5000);
}

std::vector<std::vector<std::string>> RawDatabase::rows(const std::string& sql) const {
  sqlite3_stmt* raw = nullptr;
  // With no tail pointer, only the first statement of `sql` is run here; run() takes whole
  // scripts.
  if (sqlite3_prepare_v2(db_.get(), sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
    throw std::runtime_error(databaseError(db_.get()).text);
  }
  StatementHandle statement(raw);
  std::vector<std::vector<std::string>> result;
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    auto& row = result.emplace_back();
    for (int column = 0; column < sqlite3_column_count(raw); ++column) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, column));
      row.emplace_back(text != nullptr ? text : "NULL");
    }
  }
  // The loop also ends on an error, and the rows read so far are then dropped.
  if (rc != SQLITE_DONE) throw std::runtime_error(databaseError(db_.get()).text);
  return result;
}

std::string RawDatabase::value(const std::string& sql) const {
  auto result = rows(sql);
  if (result.size() != 1 || result[0].size() != 1) throw std::runtime_error("not one value: " + sql);
  return result[0][0];
}

void RawDatabase::run(const std::string& sql) const {
  if (auto done = runScript(db_.get(), sql); !done) throw std::runtime_error(done.error().text);
}

std::string fileBytes(const std::filesystem::path& file) {
  // A file that can't be opened gives an empty string, not an error.
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

Json loadArgs(const std::string& db) { return Json{{"db", db}}; }

Json statementArgs(const std::string& db, const std::string& query, Json values) {
  return Json{{"db", db}, {"query", query}, {"values", std::move(values)}};
}

// folder_ is declared before service_, so its path exists here. The migrations are only registered
// as pending; the tests still have to load.
ServiceTest::ServiceTest() : service_(folderLookup(folder_.path())) {
  service_.addPendingMigrations(std::string(kAppDatabase), appMigrations());
}

bridge::Reply ServiceTest::execute(const std::string& query, Json values) {
  auto result = service_.execute(statementArgs("sqlite:nubo.db", query, std::move(values)));
  if (!result) return std::unexpected(result.error());
  return Json::array({result->rowsAffected, result->lastInsertId});
}

std::expected<std::string, bridge::Failure> selectText(StorageService& service, const Json& args) {
  std::string rows;
  if (auto written = service.select(args, rows); !written) return std::unexpected(written.error());
  return rows;
}

bridge::Reply selectParsed(StorageService& service, const Json& args) {
  auto rows = selectText(service, args);
  if (!rows) return std::unexpected(rows.error());
  return Json::parse(*rows);
}

bridge::Reply ServiceTest::select(const std::string& query, Json values) {
  return selectParsed(service_, statementArgs("sqlite:nubo.db", query, std::move(values)));
}

}  // namespace nubo::storage::testing
