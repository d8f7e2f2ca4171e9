#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/service.h"
#include "storage/config_folder.h"
#include "storage/export/runs_csv.h"
#include "storage/connection_pool.h"
#include "storage/migration.h"
#include "storage/query_runner.h"

namespace nubo::storage {

// The host service through which the UI reads and writes its SQLite databases. The UI loads a
// database by name ("sqlite:nubo.db"), then sends SQL texts with positional values and gets
// row counts or rows back as JSON. Every failure answers with its code and error text. All operations
// may be called from several threads at once.
class StorageService {
 public:
  explicit StorageService(ConfigFolderLookup configFolder = userConfigFolder);
  StorageService(const StorageService&) = delete;
  StorageService& operator=(const StorageService&) = delete;

  // Migrations that the first load of exactly `db` applies.
  void addPendingMigrations(std::string db, std::vector<Migration> migrations);

  // {db}: opens the database file (creating it and its folder when missing), applies the
  // pending migrations of `db` and registers the database under `db`. Answers `db`.
  bridge::Reply load(const bridge::Json& args);

  // {db, query, values}: answers rowsAffected and lastInsertId, which cross to the page as
  // [rowsAffected, lastInsertId].
  std::expected<ExecuteResult, bridge::Failure> execute(const bridge::Json& args);

  // {db, query, values}: answers the list of result rows, each an object keyed by column name,
  // written to `out` as JSON text straight from the statement's columns.
  bridge::Written select(const bridge::Json& args, std::string& out);

  // Every run of the loaded database `db` as CSV text, the page's words in `texts` (see
  // export/runs_csv.h): built here, beside the rows, rather than carried to the page row by row.
  std::expected<std::string, bridge::Failure> runsCsv(std::string_view db, const RunsCsvTexts& texts) const;

  // {db?}: closes the pool of `db`, or of every registered database. Answers true.
  bridge::Reply close(const bridge::Json& args);

  // Closes every registered pool, waiting for the connections in use; called as the host exits.
  void closeAll();

 private:
  std::expected<std::shared_ptr<ConnectionPool>, bridge::Failure> registeredPool(std::string_view db) const;
  template <typename Answer, typename Run>
  Answer onFreeConnection(const bridge::Json& args, Run run) const;
  std::optional<std::vector<Migration>> takePendingMigrations(std::string_view db);

  const ConfigFolderLookup configFolder_;

  // One load at a time: a load that starts while another opens and migrates the same fresh
  // database answers only after those migrations, so every statement after it sees the tables.
  std::mutex loadMutex_;

  mutable std::shared_mutex registryMutex_;
  std::map<std::string, std::shared_ptr<ConnectionPool>, std::less<>> pools_;

  std::mutex pendingMutex_;
  std::map<std::string, std::vector<Migration>, std::less<>> pendingMigrations_;
};

}  // namespace nubo::storage
