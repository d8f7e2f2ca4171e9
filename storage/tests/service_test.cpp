/*
 * Sends load, execute, select and close requests to a StorageService over a temporary
 * configuration folder and compares the replies, mostly their exact error texts. The fixture gives
 * each test its own folder and a service with nothing loaded, so a test that needs the database
 * calls load() first. The tests at the end do without the fixture: they cover how the
 * configuration folder is found and the JSON text a request gets back through the router.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "storage/config_folder.h"
#include "storage/register.h"
#include "storage/tests/test_support.h"

namespace nubo::storage::testing {
namespace {

// A failed ASSERT leaves only this helper, so the calling test goes on with its next check.
void expectError(const bridge::Reply& reply, const std::string& error) {
  ASSERT_FALSE(reply) << reply->dump();
  EXPECT_EQ(reply.error().text, error);
}

class StorageRequests : public ServiceTest {};

TEST_F(StorageRequests, BeforeAnyLoadTheDatabaseIsNotLoaded) {
  expectError(select("SELECT * FROM tasks"), "database sqlite:nubo.db not loaded");
  expectError(execute("DELETE FROM tasks"), "database sqlite:nubo.db not loaded");
  expectError(service_.close(Json{{"db", "sqlite:nubo.db"}}), "database sqlite:nubo.db not loaded");
  // A close that names no database succeeds with nothing loaded, while the named one above is an
  // error.
  EXPECT_EQ(service_.close(Json::object()), Json(true)) << "closing all of none";
}

TEST_F(StorageRequests, OnlySqliteNamesAreDatabases) {
  // Another scheme, no scheme, a scheme without its colon and a capitalised scheme: the prefix is
  // matched with its case.
  for (const char* db : {"postgres:x", "nubo.db", "sqlite", "SQLite:nubo.db"}) {
    expectError(service_.load(loadArgs(db)), std::string("invalid connection url: ") + db);
  }
  EXPECT_FALSE(std::filesystem::exists(databaseFile()));
}

TEST_F(StorageRequests, MalformedArgumentsAreRefused) {
  expectError(service_.load(Json::object()), "invalid arguments: `db` must be a text");
  expectError(service_.load(Json{{"db", 3}}), "invalid arguments: `db` must be a text");
  // Loaded first, so the refusals below are about the arguments and not about a missing database.
  ASSERT_TRUE(load());
  expectError(selectParsed(service_, Json{{"db", "sqlite:nubo.db"}}), "invalid arguments: `query` must be a text");
  auto badValues = service_.execute(Json{{"db", "sqlite:nubo.db"}, {"query", "SELECT 1"}, {"values", "1"}});
  ASSERT_FALSE(badValues);
  EXPECT_EQ(badValues.error().text, "invalid arguments: `values` must be a list");
  auto withoutValues = selectParsed(service_, Json{{"db", "sqlite:nubo.db"}, {"query", "SELECT 1 AS one"}});
  ASSERT_TRUE(withoutValues) << withoutValues.error().text;
  EXPECT_EQ(*withoutValues, Json::parse(R"([{"one":1}])"));
}

TEST_F(StorageRequests, DatabaseErrorsCarrySqliteCodeAndMessage) {
  ASSERT_TRUE(load());
  expectError(select("SELECT * FROM nope"), "error returned from database: (code: 1) no such table: nope");
  // After load() the table already holds a task with this id. 1555 is SQLite's extended code for a
  // primary key conflict, the plain constraint code 19 plus 6 * 256, so callers see the extended
  // code.
  expectError(execute("INSERT INTO tasks (id, position, title) VALUES ($1, 'a9', 'dup')",
                      {"249727cd-d71e-4c69-8359-a9d0226f6a76"}),
              "error returned from database: (code: 1555) UNIQUE constraint failed: tasks.id");
  expectError(execute("SELEC 1"), "error returned from database: (code: 1) near \"SELEC\": syntax error");
  // The connection that failed goes on serving.
  EXPECT_EQ(*select("SELECT count(*) AS n FROM tasks"), Json::parse(R"([{"n":3}])"));
}

TEST_F(StorageRequests, ClosedPoolRefusesUntilLoadedAgain) {
  ASSERT_TRUE(load());
  EXPECT_EQ(service_.close(Json{{"db", "sqlite:nubo.db"}}), Json(true));
  // A closed database is told apart from one that was never loaded, which answers "not loaded".
  expectError(select("SELECT 1"), "attempted to acquire a connection on a closed pool");
  expectError(execute("SELECT 1"), "attempted to acquire a connection on a closed pool");
  ASSERT_TRUE(load());
  EXPECT_TRUE(select("SELECT 1"));
}

TEST_F(StorageRequests, StatementLeftInATransactionDoesNotHoldTheDatabase) {
  ASSERT_TRUE(load());
  ASSERT_TRUE(execute("BEGIN; UPDATE tasks SET title = 'uncommitted'"));
  RawDatabase other(databaseFile());
  // RawDatabase sets a wait of 5000 ms; with 0, a write lock left by the open transaction makes
  // BEGIN IMMEDIATE fail at once, and run() then throws.
  sqlite3_busy_timeout(other.handle(), 0);
  other.run("BEGIN IMMEDIATE; COMMIT");
  EXPECT_EQ(other.value("SELECT count(*) FROM tasks WHERE title = 'uncommitted'"), "0");
}

TEST_F(StorageRequests, AbsolutePathReplacesTheConfigurationFolder) {
  TempFolder elsewhere;
  const auto file = elsewhere.path() / "deeper" / "other.db";
  std::filesystem::create_directories(file.parent_path());
  const std::string db = "sqlite:" + file.string();
  ASSERT_TRUE(service_.load(loadArgs(db)));
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_FALSE(std::filesystem::exists(databaseFile()));
  EXPECT_TRUE(service_.execute(statementArgs(db, "CREATE TABLE t (x)")));
}

TEST_F(StorageRequests, ExistingFileKeepsItsJournalMode) {
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(databaseFile().c_str(), &raw), SQLITE_OK);
    DatabaseHandle created(raw);
    ASSERT_TRUE(runScript(raw, "PRAGMA journal_mode = DELETE; CREATE TABLE t (x)"));
  }
  ASSERT_TRUE(service_.load(loadArgs("sqlite:nubo.db")));
  // WAL mode is stored in the file, so a switch made by the load would show on this new connection
  // as "wal".
  EXPECT_EQ(RawDatabase(databaseFile()).value("PRAGMA journal_mode"), "delete");
}

TEST_F(StorageRequests, ConnectionsEnforceForeignKeys) {
  ASSERT_TRUE(load());
  ASSERT_TRUE(
      execute("CREATE TABLE parent (id INTEGER PRIMARY KEY); "
              "CREATE TABLE child (parent INTEGER REFERENCES parent (id))"));
  // By default SQLite checks foreign keys only on connections that turn them on. The parent table
  // is empty, so the value 1 has no match; 787 is 19 + 3 * 256.
  expectError(execute("INSERT INTO child VALUES (1)"),
              "error returned from database: (code: 787) FOREIGN KEY constraint failed");
}

TEST(StorageConfigFolder, FollowsTheXdgRule) {
  struct Case {
    const char* xdgConfigHome;
    const char* home;
    std::expected<std::filesystem::path, std::string> folder;
  };
  // An empty or relative XDG_CONFIG_HOME counts as unset and HOME decides; a relative HOME is as
  // good as none, which leaves the error.
  const Case cases[] = {
      {"/xdg", "/home/u", "/xdg/Nubo"},
      {nullptr, "/home/u", "/home/u/.config/Nubo"},
      {"", "/home/u", "/home/u/.config/Nubo"},
      {"relative/xdg", "/home/u", "/home/u/.config/Nubo"},
      {nullptr, nullptr, std::unexpected(std::string(kNoConfigFolder))},
      {nullptr, "relative-home", std::unexpected(std::string(kNoConfigFolder))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.xdgConfigHome ? c.xdgConfigHome : "(unset)") + " " + (c.home ? c.home : "(unset)"));
    EXPECT_EQ(configFolderFrom(c.xdgConfigHome, c.home), c.folder);
  }
}

TEST(StorageConfigFolder, FailuresEndTheLoadWithTheirTexts) {
  TempFolder folder;
  StorageService undetermined([]() -> std::expected<std::filesystem::path, std::string> {
    return std::unexpected(std::string(kNoConfigFolder));
  });
  expectError(undetermined.load(loadArgs("sqlite:nubo.db")), "No App config path was found!");

  // A regular file stands where the parent folder should be, so creating the folder below it fails
  // whatever the user's permissions are.
  const auto blocker = folder.path() / "file";
  { std::ofstream(blocker) << "not a folder"; }
  StorageService uncreatable(folderLookup(blocker / "Nubo"));
  expectError(uncreatable.load(loadArgs("sqlite:nubo.db")), "Couldn't create app config dir");
}

TEST(StorageRegistration, OffersTheFourOperationsOnWorkers) {
  TempFolder folder;
  StorageService service(folderLookup(folder.path()));
  bridge::Router router;
  registerStorageService(router, service);

  const bridge::EmitEvent ignore = [](std::string_view, Json) {};
  auto call = [&](const char* operation, const Json& args) {
    const auto* route = router.find("storage", operation);
    EXPECT_NE(route, nullptr) << operation;
    EXPECT_EQ(route->runs, bridge::Runs::onWorker);
    return route->answer(bridge::Call{args, ignore});
  };
  EXPECT_EQ(call("load", loadArgs("sqlite:nubo.db")), R"({"ok":true,"value":"sqlite:nubo.db"})");
  // CREATE TABLE changes no row and inserts none, hence [0,0] for rows affected and last insert
  // id.
  EXPECT_EQ(call("execute", statementArgs("sqlite:nubo.db", "CREATE TABLE t (x)")), R"({"ok":true,"value":[0,0]})");
  EXPECT_EQ(call("select", statementArgs("sqlite:nubo.db", "SELECT 1 AS one")), R"({"ok":true,"value":[{"one":1}]})");
  // An error from SQLite carries its code in fields of their own, beside the text that also
  // contains it.
  EXPECT_EQ(call("select", statementArgs("sqlite:nubo.db", "SELECT * FROM nope")),
            R"({"ok":false,"error":"error returned from database: (code: 1) no such table: nope",)"
            R"("code":"sqlite","sqliteCode":1})");
  EXPECT_EQ(call("close", Json::object()), R"({"ok":true,"value":true})");
}

}  // namespace
}  // namespace nubo::storage::testing
