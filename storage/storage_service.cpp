/*
 * Serves SQL requests against databases registered by name. Loading opens a connection pool,
 * applies any pending migrations and only then registers the pool; statements and the CSV export
 * look the pool up, borrow a connection and run on it. Closing shuts pools down but leaves them in
 * the registry until a later load replaces them. Separate mutexes guard loading, the registry and
 * the pending migrations, and only the loading one is held while another is taken.
 */
#include "storage/storage_service.h"

#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "bridge/arguments.h"
#include "storage/database_file.h"
#include "storage/database_name.h"
#include "storage/migrator.h"
#include "storage/query_runner.h"

namespace nubo::storage {
namespace {

using bridge::FailureCode;
using bridge::Json;

// `values` may be left out when a statement has no parameters.
std::expected<const Json*, bridge::Failure> valuesArgument(const Json& args) {
  // Static because the caller receives a pointer: when `values` is absent it points at this shared
  // empty array, so a successful result is never null.
  static const Json kNoValues = Json::array();
  auto values = bridge::optionalList(args, "values");
  if (!values) return std::unexpected(std::move(values.error()));
  return *values ? *values : &kNoValues;
}

// Holds views and a pointer instead of copies, so what they refer to must outlive the statement.
struct Statement {
  std::string_view db;
  std::string_view query;
  const Json* values;
};

std::expected<Statement, bridge::Failure> statementArguments(const Json& args) {
  auto db = bridge::requireString(args, "db");
  if (!db) return std::unexpected(db.error());
  auto query = bridge::requireString(args, "query");
  if (!query) return std::unexpected(query.error());
  auto values = valuesArgument(args);
  if (!values) return std::unexpected(values.error());
  return Statement{*db, *query, *values};
}

std::unexpected<bridge::Failure> notLoaded(std::string_view db) {
  return bridge::fail(FailureCode::failed, "database " + std::string(db) + " not loaded");
}

}  // namespace

// Resolves the statement's arguments, its registered database and a free connection of that
// database's pool, then runs the statement on it.
template <typename Answer, typename Run>
Answer StorageService::onFreeConnection(const Json& args, Run run) const {
  auto statement = statementArguments(args);
  if (!statement) return std::unexpected(statement.error());
  auto pool = registeredPool(statement->db);
  if (!pool) return std::unexpected(pool.error());
  // `pool` is declared before `connection`, so the connection is given up first and the pool stays
  // alive until then, even if a load replaces it in the registry meanwhile.
  auto connection = (*pool)->acquire();
  if (!connection) return std::unexpected(connection.error());
  return run(**connection, *statement);
}

StorageService::StorageService(ConfigFolderLookup configFolder) : configFolder_(std::move(configFolder)) {}

// A second call for the same name replaces the earlier list; it does not append to it.
void StorageService::addPendingMigrations(std::string db, std::vector<Migration> migrations) {
  std::lock_guard lock(pendingMutex_);
  pendingMigrations_.insert_or_assign(std::move(db), std::move(migrations));
}

bridge::Reply StorageService::load(const Json& args) {
  auto db = bridge::requireString(args, "db");
  if (!db) return std::unexpected(db.error());
  // The name is resolved before anything touches the disk, so a rejected name creates no folder.
  auto filePart = databaseFilePart(*db);
  if (!filePart) return std::unexpected(filePart.error());
  auto folder = configFolder_();
  if (!folder) return bridge::fail(FailureCode::failed, folder.error());
  std::error_code error;
  std::filesystem::create_directories(*folder, error);
  if (error) return bridge::fail(FailureCode::failed, std::string(kCannotCreateConfigFolder));
  const std::filesystem::path file = *folder / *filePart;  // an absolute file part replaces the folder

  // Held until the function returns. Of two loads of a missing file, the second waits, then finds
  // the file present and skips creating it.
  std::lock_guard loading(loadMutex_);
  if (!std::filesystem::exists(file, error)) {
    if (auto created = createWalDatabase(file); !created) return std::unexpected(created.error());
  }
  auto pool = ConnectionPool::open(file);
  if (!pool) return std::unexpected(pool.error());
  // Migrations run before the pool is registered, so no statement can reach this pool while they
  // are incomplete, and a failed migration leaves the registry unchanged.
  if (auto migrations = takePendingMigrations(*db)) {
    auto connection = (*pool)->acquire();
    if (!connection) return std::unexpected(connection.error());
    if (auto migrated = runMigrations((*connection)->handle(), *migrations); !migrated) {
      return std::unexpected(migrated.error());
    }
  }
  {
    // The exclusive lock covers just the insertion, so requests on other databases keep running
    // while this one opens and migrates.
    std::unique_lock registering(registryMutex_);
    // A pool registered before under the name stays alive for the requests still running on it.
    pools_.insert_or_assign(std::string(*db), std::move(*pool));
  }
  return Json(*db);
}

std::expected<ExecuteResult, bridge::Failure> StorageService::execute(const Json& args) {
  return onFreeConnection<std::expected<ExecuteResult, bridge::Failure>>(
      args, [](Connection& connection, const Statement& statement) {
        return executeQuery(connection, statement.query, *statement.values);
      });
}

bridge::Written StorageService::select(const Json& args, std::string& out) {
  return onFreeConnection<bridge::Written>(args, [&out](Connection& connection, const Statement& statement) {
    return selectRows(connection, statement.query, *statement.values, out);
  });
}

std::expected<std::string, bridge::Failure> StorageService::runsCsv(std::string_view db, const RunsCsvTexts& texts) const {
  auto pool = registeredPool(db);
  if (!pool) return std::unexpected(pool.error());
  auto connection = (*pool)->acquire();
  if (!connection) return std::unexpected(connection.error());
  // The qualifier is needed: inside the class, the plain name would find this method and not the
  // free function.
  return storage::runsCsv((*connection)->handle(), texts);
}

bridge::Reply StorageService::close(const Json& args) {
  auto db = bridge::optionalString(args, "db");
  if (!db) return std::unexpected(db.error());
  // The outer check was for a failed argument; this one is for an argument left out, which means
  // every registered database.
  if (!*db) {
    closeAll();
    return true;
  }
  auto pool = registeredPool(**db);
  if (!pool) return std::unexpected(pool.error());
  (*pool)->close();
  return true;
}

// Copies the pool pointers under the lock and closes them after releasing it, since closing waits
// for connections in use and would otherwise hold up loads that need to register. A pool
// registered after the copy is not closed.
void StorageService::closeAll() {
  std::vector<std::shared_ptr<ConnectionPool>> pools;
  {
    std::shared_lock reading(registryMutex_);
    for (const auto& [db, pool] : pools_) pools.push_back(pool);
  }
  for (const auto& pool : pools) pool->close();
}

// Returns shared ownership, so the caller's pool survives its replacement in the registry once the
// lock is released.
std::expected<std::shared_ptr<ConnectionPool>, bridge::Failure> StorageService::registeredPool(
    std::string_view db) const {
  std::shared_lock reading(registryMutex_);
  auto found = pools_.find(db);
  if (found == pools_.end()) return notLoaded(db);
  return found->second;
}

// Finding, moving out and erasing happen under one lock, so a list is handed out once; a later
// load of the same name finds nothing and migrates nothing.
std::optional<std::vector<Migration>> StorageService::takePendingMigrations(std::string_view db) {
  std::lock_guard lock(pendingMutex_);
  auto found = pendingMigrations_.find(db);
  if (found == pendingMigrations_.end()) return std::nullopt;
  auto migrations = std::move(found->second);
  pendingMigrations_.erase(found);
  return migrations;
}

}  // namespace nubo::storage
