/*
 * Pins the migration texts to fixed sizes and SHA-384 checksums, then tests how a load uses the
 * ledger table to decide which migrations to run and when to refuse a database. The same checksums
 * are expected in the ledger of a fresh database, which ties the texts to what is recorded. A
 * later program start is played by a new service over the same folder with a list registered
 * again. `RawDatabase` reads and alters the file on a connection of its own, past the service.
 */
#include "storage/migrations.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "storage/sha384.h"
#include "storage/tests/test_support.h"

namespace nubo::storage::testing {
namespace {

using ::testing::ElementsAre;

// Two lowercase digits per byte, high half first: 0x8c gives "8c". The bytes are taken as unsigned
// because a negative char would index outside the digits.
std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

// Computed independently from the files (sha384sum storage/migrations/*.sql).
const std::vector<std::string> kChecksums = {
    "8c6fcbef872d659aab2a82bf9a44345a3a2f2640d9eb2698a3d4bc97ec63cd70716ab4fe0db9ff2ea7ea9f93821997b7",
    "e3ec275e480a97dab0a7a40fdb12d81f4cda863f434da02d0276e4a6350ca8a34b7b9414ce3aab653d7ea0bd233c9b59",
    "1f4e5c19765c3eef5859f5aba28f3e048c1a33e4c9211ef3d1c5cd49828489f5e60a4bcc18b9cd272a2151a58209917b",
    "92e6ffa7702af8a3a609edf486cca1169493262cdd4bbce131d77561f6dcba5be79cbb8e5ed7cfbb7e1b0be0f6de37f3",
    "0f96262a0c917dfdfcf1cf533ef3d7b5adc9edc402c90867489064797d5ffda888a276a76785efce49bd445ddce228ae",
};

// The first three texts are shared with databases made by earlier builds, so they must stay
// byte for byte what those builds recorded; the undo history's table and the sync tables come
// after them.
TEST(StorageAppMigrations, AreTheTextsByteForByte) {
  const auto migrations = appMigrations();
  ASSERT_EQ(migrations.size(), 5u);
  const std::vector<std::string> descriptions = {"create tasks and tasks history tables", "insert default tasks",
                                                 "drop tasks.done column", "create undo steps table",
                                                 "create sync tables"};
  // In bytes. A differing size shows that text was added or lost, which a differing digest alone
  // would not tell.
  const std::vector<std::size_t> sizes = {1585, 588, 118, 1678, 7229};
  for (std::size_t i = 0; i < migrations.size(); ++i) {
    SCOPED_TRACE(migrations[i].version);
    EXPECT_EQ(migrations[i].version, static_cast<std::int64_t>(i + 1));
    EXPECT_EQ(migrations[i].description, descriptions[i]);
    EXPECT_EQ(migrations[i].sql.size(), sizes[i]);
    // Converted line endings would change the checksum, and databases that recorded the old one
    // would then refuse to load.
    EXPECT_EQ(migrations[i].sql.find('\r'), std::string::npos);
    // The newline and indentation around the three shared texts are covered by their checksums
    // too, so tidying them up would count as a modification.
    if (i < 3) {
      EXPECT_TRUE(migrations[i].sql.starts_with("\n                "));
      EXPECT_TRUE(migrations[i].sql.ends_with(";\n            "));
    }
    auto digest = sha384(migrations[i].sql);
    ASSERT_TRUE(digest);
    EXPECT_EQ(hex({reinterpret_cast<const char*>(digest->data()), digest->size()}), kChecksums[i]);
  }
}

class StorageFirstLoad : public ServiceTest {};

TEST_F(StorageFirstLoad, CreatesFolderWalFileLedgerAndSampleTasks) {
  // A nested path, so that the load has two levels of folders to create.
  const auto folder = folder_.path() / "config" / "Nubo";
  StorageService service(folderLookup(folder));
  service.addPendingMigrations("sqlite:nubo.db", appMigrations());

  auto loaded = service.load(loadArgs("sqlite:nubo.db"));
  ASSERT_TRUE(loaded) << loaded.error().text;
  EXPECT_EQ(*loaded, "sqlite:nubo.db");

  RawDatabase db(folder / "nubo.db");
  // WAL mode is stored in the database file, so this separate connection reports it as well.
  EXPECT_EQ(db.value("PRAGMA journal_mode"), "wal");
  // Duration and install time differ on every run, so the query reduces them to 1 or 0 and only
  // their presence is compared.
  const auto ledger = db.rows(
      "SELECT version, description, success, hex(checksum), execution_time >= 0, "
      "installed_on IS NOT NULL FROM _nubo_migrations ORDER BY version");
  ASSERT_EQ(ledger.size(), 5u);
  for (std::size_t i = 0; i < ledger.size(); ++i) {
    EXPECT_EQ(ledger[i][0], std::to_string(i + 1));
    EXPECT_EQ(ledger[i][1], appMigrations()[i].description);
    EXPECT_EQ(ledger[i][2], "1");
    std::string expected = kChecksums[i];
    // SQLite's `hex` writes capitals, while the constants are in lowercase.
    std::ranges::transform(expected, expected.begin(), ::toupper);
    EXPECT_EQ(ledger[i][3], expected);
    EXPECT_EQ(ledger[i][4], "1") << "execution time recorded";
    EXPECT_EQ(ledger[i][5], "1");
  }

  // The titles sort by code point: all begin with サンプル, and タ (U+30BF) comes before 子 (U+5B50), so
  // the child task is last although its position is "a0".
  auto tasks = selectParsed(service, statementArgs(
      "sqlite:nubo.db", "SELECT id, parent_id, position, title, done_at, today FROM tasks ORDER BY title"));
  ASSERT_TRUE(tasks) << tasks.error().text;
  EXPECT_EQ(*tasks, Json::parse(R"([
    {"id": "249727cd-d71e-4c69-8359-a9d0226f6a76", "parent_id": null, "position": "a0", "title": "サンプルタスク1", "done_at": null, "today": 0},
    {"id": "3677d385-c25c-4dc3-bdc3-f2e6523dd57d", "parent_id": null, "position": "a1", "title": "サンプルタスク2", "done_at": null, "today": 0},
    {"id": "cb15e08c-2133-43e9-98cd-d21c80a65f5c", "parent_id": "3677d385-c25c-4dc3-bdc3-f2e6523dd57d", "position": "a0", "title": "サンプル子タスク", "done_at": null, "today": 0}
  ])"));

  // The columns as they stand after all five migrations: `done`, present after the second, is
  // gone.
  std::vector<std::string> columns;
  for (const auto& row : db.rows("SELECT name FROM pragma_table_info('tasks')")) columns.push_back(row[0]);
  EXPECT_THAT(columns,
              ElementsAre("id", "parent_id", "position", "title", "done_at", "today", "created_at", "updated_at"));
  // SQLite names the indexes it makes for keys itself with a `sqlite_` prefix; the pattern leaves
  // those out.
  EXPECT_EQ(db.rows("SELECT name FROM sqlite_schema WHERE type = 'index' AND name NOT LIKE 'sqlite_%' ORDER BY name"),
            (std::vector<std::vector<std::string>>{{"idx_task_histories_created_at"},
                                                   {"idx_task_histories_task_id"},
                                                   {"idx_tasks_done_at"},
                                                   {"idx_tasks_parent_id"},
                                                   {"idx_tasks_today"}}));
}

TEST_F(StorageFirstLoad, NextStartOnlyChecksTheLedger) {
  ASSERT_TRUE(load());
  RawDatabase db(databaseFile());
  // Position 'a1' without a parent is the second sample task alone. The new title is the witness:
  // sample data inserted again would show as a changed count, a lost title or a failed load.
  db.run("UPDATE tasks SET title = 'renamed' WHERE position = 'a1' AND parent_id IS NULL");
  const auto ledgerBefore = db.rows("SELECT * FROM _nubo_migrations ORDER BY version");

  StorageService nextStart(folderLookup(folder_.path()));
  nextStart.addPendingMigrations("sqlite:nubo.db", appMigrations());
  auto loaded = nextStart.load(loadArgs("sqlite:nubo.db"));
  ASSERT_TRUE(loaded) << loaded.error().text;

  // All columns are compared, install time and duration included, so a row written anew would not
  // pass as the old one.
  EXPECT_EQ(db.rows("SELECT * FROM _nubo_migrations ORDER BY version"), ledgerBefore);
  EXPECT_EQ(db.value("SELECT count(*) FROM tasks"), "3");
  EXPECT_EQ(db.value("SELECT count(*) FROM tasks WHERE title = 'renamed'"), "1");
}

TEST_F(StorageFirstLoad, DatabaseOfAnEarlierVersionGetsTheMissingMigrations) {
  {
    StorageService earlier(folderLookup(folder_.path()));
    auto firstTwo = appMigrations();
    // Stops before the third migration, the one that drops `done`, so that column tells the old
    // state from the new one.
    firstTwo.resize(2);
    earlier.addPendingMigrations("sqlite:nubo.db", firstTwo);
    ASSERT_TRUE(earlier.load(loadArgs("sqlite:nubo.db")));
    earlier.closeAll();
  }
  RawDatabase db(databaseFile());
  ASSERT_EQ(db.value("SELECT count(*) FROM pragma_table_info('tasks') WHERE name = 'done'"), "1");

  ASSERT_TRUE(load());
  EXPECT_EQ(db.value("SELECT count(*) FROM pragma_table_info('tasks') WHERE name = 'done'"), "0");
  // Versions 3 to 5 join the two recorded earlier. The count of three tasks below shows that the
  // second migration did not insert its samples again.
  EXPECT_EQ(db.value("SELECT group_concat(version) FROM _nubo_migrations"), "1,2,3,4,5");
  EXPECT_EQ(db.value("SELECT count(*) FROM undo_steps"), "0");
  EXPECT_EQ(db.value("SELECT count(*) FROM tasks"), "3");
}

// Migrations belong to the name as it is written, not to the file it leads to. `sqlite:./nubo.db`
// opens the same file but has no list registered under that text, so the schema stays empty until
// the load under the registered name migrates it.
TEST_F(StorageFirstLoad, OtherNameTextOpensWithoutMigrating) {
  auto loaded = service_.load(loadArgs("sqlite:./nubo.db"));
  ASSERT_TRUE(loaded) << loaded.error().text;
  RawDatabase db(databaseFile());
  EXPECT_EQ(db.value("SELECT count(*) FROM sqlite_schema"), "0");

  ASSERT_TRUE(load());
  EXPECT_EQ(db.value("SELECT count(*) FROM tasks"), "3");
}

TEST_F(StorageFirstLoad, FailingMigrationLeavesNoTraceAndStopsTheRun) {
  auto migrations = appMigrations();
  // The first two statements work, so there is something to undo when the third fails: unless the
  // whole script is rolled back, `extra` would be left behind.
  migrations[1] = {2, "broken",
                   "\nCREATE TABLE extra (x);\nINSERT INTO extra VALUES (1);\nINSERT INTO missing VALUES (1);\n"};
  StorageService service(folderLookup(folder_.path()));
  service.addPendingMigrations("sqlite:nubo.db", migrations);

  auto loaded = service.load(loadArgs("sqlite:nubo.db"));
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().text,
            "while executing migration 2: error returned from database: (code: 1) no such table: missing");

  RawDatabase db(databaseFile());
  EXPECT_EQ(db.value("SELECT count(*) FROM sqlite_schema WHERE name = 'extra'"), "0");
  EXPECT_EQ(db.value("SELECT group_concat(version) FROM _nubo_migrations"), "1") << "the one before stays";
  EXPECT_EQ(db.value("SELECT count(*) FROM pragma_table_info('tasks') WHERE name = 'done'"), "1")
      << "the one after is not attempted";

  // The failed load took the list: the next load opens the database as it is.
  EXPECT_TRUE(service.load(loadArgs("sqlite:nubo.db")));
  EXPECT_EQ(db.value("SELECT group_concat(version) FROM _nubo_migrations"), "1");
}

struct LedgerCase {
  // Becomes the end of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  // Empty when the database stays as it is and only the program's list differs.
  const char* tamperWith;     // run on the migrated database
  bool changeFirstMigration;  // one byte of migration 1's indentation
  const char* error;
};

// Each case lets one run migrate the database, makes ledger and list disagree, and starts a second
// service. Its load must fail with the case's text and leave the three sample tasks in place.
class LedgerCheck : public ServiceTest, public ::testing::WithParamInterface<LedgerCase> {};

TEST_P(LedgerCheck, RefusesTheLoadAndKeepsTheData) {
  ASSERT_TRUE(load());
  // Ends the first run before the ledger is altered from outside, so that the next service starts
  // with connections of its own.
  service_.closeAll();
  RawDatabase db(databaseFile());
  if (*GetParam().tamperWith != '\0') db.run(GetParam().tamperWith);

  auto migrations = appMigrations();
  // Index 5 falls within the spaces after the leading newline. The SQL means the same and keeps
  // its length, so the checksum alone gives the change away.
  if (GetParam().changeFirstMigration) migrations[0].sql[5] = '\t';
  StorageService nextStart(folderLookup(folder_.path()));
  nextStart.addPendingMigrations("sqlite:nubo.db", migrations);
  auto loaded = nextStart.load(loadArgs("sqlite:nubo.db"));
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().text, GetParam().error);
  EXPECT_EQ(db.value("SELECT count(*) FROM tasks"), "3");
}

// The first case records version 6 while the list ends at 5. The second marks versions 2 to 5 as
// unsuccessful, and the lowest of them is the one reported. In the last one the query on the
// ledger itself fails, so the text names no single migration, only the run.
INSTANTIATE_TEST_SUITE_P(
    StorageMigrator, LedgerCheck,
    ::testing::Values(
        LedgerCase{"VersionTheListLacks",
                   "INSERT INTO _nubo_migrations (version, description, success, checksum, execution_time) "
                   "VALUES (6, 'from a later program', TRUE, X'00', 1)",
                   false, "migration 6 was previously applied but is missing in the resolved migrations"},
        LedgerCase{"RowNotSuccessful", "UPDATE _nubo_migrations SET success = FALSE WHERE version >= 2", false,
                   "migration 2 is partially applied; fix and remove row from `_nubo_migrations` table"},
        LedgerCase{"ChangedMigrationText", "", true, "migration 1 was previously applied but has been modified"},
        LedgerCase{"LedgerOfAnotherShape",
                   "DROP TABLE _nubo_migrations; CREATE TABLE _nubo_migrations (version BIGINT PRIMARY KEY)", false,
                   "while executing migrations: error returned from database: (code: 1) no such column: success"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nubo::storage::testing
