#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "storage/sqlite_support.h"
#include "storage/storage_service.h"

namespace nubo::storage::testing {

using bridge::Json;

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A service whose per-user configuration folder is `folder`.
ConfigFolderLookup folderLookup(std::filesystem::path folder);

// A plain SQLite connection for looking at a database file from outside the service.
class RawDatabase {
 public:
  explicit RawDatabase(const std::filesystem::path& file);

  sqlite3* handle() const { return db_.get(); }
  // Every row of `sql`, each column as its text ("NULL" for NULL).
  std::vector<std::vector<std::string>> rows(const std::string& sql) const;
  // The only value of `sql`.
  std::string value(const std::string& sql) const;
  void run(const std::string& sql) const;

 private:
  DatabaseHandle db_;
};

// The whole content of a file.
std::string fileBytes(const std::filesystem::path& file);

// The rows' text a select writes, or its error.
std::expected<std::string, bridge::Failure> selectText(StorageService& service, const Json& args);
// A select's rows as the page reads them from that text.
bridge::Reply selectParsed(StorageService& service, const Json& args);

Json loadArgs(const std::string& db);
Json statementArgs(const std::string& db, const std::string& query, Json values = Json::array());

// A service on a temporary configuration folder with the application's migrations pending,
// and shorthands for requests on "sqlite:nubo.db".
class ServiceTest : public ::testing::Test {
 protected:
  ServiceTest();

  std::filesystem::path databaseFile() const { return folder_.path() / "nubo.db"; }
  bridge::Reply load() { return service_.load(loadArgs("sqlite:nubo.db")); }
  // [rowsAffected, lastInsertId], as the page receives them.
  bridge::Reply execute(const std::string& query, Json values = Json::array());
  bridge::Reply select(const std::string& query, Json values = Json::array());

  TempFolder folder_;
  StorageService service_;
};

}  // namespace nubo::storage::testing
