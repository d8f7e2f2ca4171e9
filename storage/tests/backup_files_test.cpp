#include <gtest/gtest.h>

#include <filesystem>
#include <cstdio>
#include <fstream>
#include <string>

#include "storage/backups/backup_files.h"
#include "storage/backups/backup_service.h"
#include "storage/tests/test_support.h"

namespace nubo::storage::testing {
namespace {

namespace fs = std::filesystem;
using backups::BackupService;
using backups::LocalStamp;

// The application's database, loaded through the service, and a backup service over it whose
// clock the test sets.
class Backups : public ServiceTest {
 protected:
  void SetUp() override { ASSERT_TRUE(load()); }

  fs::path backupFolder() const { return folder_.path() / "backups"; }
  std::vector<std::string> backupNames() const {
    std::vector<std::string> names;
    if (!fs::exists(backupFolder())) return names;
    for (const auto& entry : fs::directory_iterator(backupFolder())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  LocalStamp stamp_{"2026-06-01", "093000"};
  BackupService backups_{databaseFile(), backupFolder(), [this] { return stamp_; }};
};

TEST_F(Backups, ACopyHoldsWhatWasCommittedStandsAloneAndPassesItsCheck) {
  ASSERT_TRUE(execute("INSERT INTO tasks (id, position, title) VALUES ('committed', 'b0', '残る')"));
  // Another connection is in the middle of a write while the copy is made.
  RawDatabase writer(databaseFile());
  writer.run("BEGIN IMMEDIATE; INSERT INTO tasks (id, position, title) VALUES ('uncommitted', 'b1', '途中')");
  ASSERT_EQ(backups_.backUpToday(), true);
  writer.run("COMMIT");

  EXPECT_EQ(backupNames(), std::vector<std::string>{"nubo-2026-06-01.db"});
  RawDatabase copy(backupFolder() / "nubo-2026-06-01.db");
  EXPECT_EQ(copy.value("SELECT group_concat(id) FROM (SELECT id FROM tasks WHERE id LIKE '%committed' ORDER BY id)"), "committed");
  EXPECT_EQ(copy.value("PRAGMA journal_mode"), "delete");
  EXPECT_EQ(copy.value("PRAGMA quick_check"), "ok");
  EXPECT_EQ(backups_.list(), Json::parse(R"([{"name":"nubo-2026-06-01.db","day":"2026-06-01","replaced":false,"tasks":4}])"));
}

TEST_F(Backups, OncePerDayAndWhatTheKeepRuleDropsOrAnInterruptedCopyLeftIsRemoved) {
  ASSERT_EQ(backups_.backUpToday(), true);
  ASSERT_EQ(backups_.backUpToday(), false);
  // What a backup killed midway leaves, and a backup on the first day of each of 17 months before.
  std::ofstream(backupFolder() / "nubo-2026-06-02.db.partial") << "half";
  std::vector<std::string> expected;
  for (int month = 0; month < 17; ++month) {
    char name[32];
    std::snprintf(name, sizeof name, "nubo-%04d-%02d-01.db", 2025 + month / 12, 1 + month % 12);
    fs::copy_file(backupFolder() / "nubo-2026-06-01.db", backupFolder() / name);
    if (month >= 6) expected.push_back(name);
  }
  EXPECT_EQ(backups_.list()->size(), 18u) << "a partial copy is never listed";
  for (const char* day : {"2026-06-02", "2026-06-03"}) {
    stamp_.day = day;
    ASSERT_EQ(backups_.backUpToday(), true);
  }
  // The 12 newest months reach back to July 2025; the newest days and weeks are among them.
  expected.insert(expected.end(), {"nubo-2026-06-01.db", "nubo-2026-06-02.db", "nubo-2026-06-03.db"});
  EXPECT_EQ(backupNames(), expected);
}

TEST_F(Backups, ARestoreBringsBackTheBackupAndKeepsTheReplacedDatabase) {
  ASSERT_EQ(backups_.backUpToday(), true);
  ASSERT_TRUE(execute("DELETE FROM tasks"));
  ASSERT_TRUE(execute("INSERT INTO task_histories (id, status, target_time, elapsed_time, title_snapshot) VALUES ('r', 'done', 1, 1, 'x')"));
  stamp_ = {"2026-06-05", "120000"};

  ASSERT_EQ(backups_.restore(Json{{"name", "nubo-2026-06-01.db"}}), Json(true));
  // The service's own connections read the restored rows.
  EXPECT_EQ(select("SELECT count(*) AS n FROM tasks"), Json::parse(R"([{"n":3}])"));
  EXPECT_EQ(select("SELECT count(*) AS n FROM task_histories"), Json::parse(R"([{"n":0}])"));
  RawDatabase live(databaseFile());
  EXPECT_EQ(live.value("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(live.value("PRAGMA quick_check"), "ok");
  RawDatabase replaced(backupFolder() / "nubo-2026-06-05-120000-replaced.db");
  EXPECT_EQ(replaced.value("SELECT count(*) FROM tasks"), "0");
  EXPECT_EQ(replaced.value("SELECT count(*) FROM task_histories"), "1");
}

// A backup holds the sync history of its day. Restored as it is, the device would publish new
// changes under batch numbers it had already used, which the other devices would take for
// batches they have and skip; so the restore starts the device's sync afresh.
TEST_F(Backups, ARestoreForgetsTheSyncHistoryTheBackupHeld) {
  RawDatabase sync(databaseFile());
  sync.run("INSERT INTO sync_state (only_row, device_id, clock, next_batch) VALUES (1, 'aaaa', 5, 7)");
  sync.run("INSERT INTO tasks (id, position, title) VALUES ('synced', 'b0', '同期済み')");
  sync.run("INSERT INTO sync_outgoing (number, bytes) VALUES (6, x'00')");
  sync.run("INSERT INTO sync_applied (device, number) VALUES ('bbbb', 3)");
  sync.run("INSERT INTO sync_fields (kind, row_id, field, value, hlc, device) VALUES (0, 'synced', 3, '同期済み', 1, 'aaaa')");
  sync.run("INSERT INTO sync_conflicts (kind, row_id, field, value, hlc, device) VALUES (0, 'synced', 3, '古い', 0, 'bbbb')");
  ASSERT_EQ(sync.value("SELECT count(*) FROM sync_captured"), "1") << "the capture runs while sync is on";
  ASSERT_EQ(backups_.backUpToday(), true);
  sync.run("UPDATE sync_state SET next_batch = 9");

  ASSERT_EQ(backups_.restore(Json{{"name", "nubo-2026-06-01.db"}}), Json(true));
  RawDatabase live(databaseFile());
  EXPECT_EQ(live.value("SELECT title FROM tasks WHERE id = 'synced'"), "同期済み");
  for (const char* table : {"sync_state", "sync_captured", "sync_fields", "sync_outbox", "sync_outgoing", "sync_applied",
                            "sync_superseded", "sync_conflicts"}) {
    EXPECT_EQ(live.value(std::string("SELECT count(*) FROM ") + table), "0") << table;
  }
  // Until sync starts again (as a new device), writes are not logged under the old identity.
  live.run("INSERT INTO tasks (id, position, title) VALUES ('later', 'b1', '後で')");
  EXPECT_EQ(live.value("SELECT count(*) FROM sync_captured"), "0");
  // The backup itself is left as it was.
  RawDatabase backup(backupFolder() / "nubo-2026-06-01.db");
  EXPECT_EQ(backup.value("SELECT next_batch FROM sync_state"), "7");
}

TEST_F(Backups, KeepingTheCurrentDatabaseMakesABackupOfItsOwnBesideTheDailyOne) {
  ASSERT_EQ(backups_.backUpToday(), true);
  ASSERT_TRUE(execute("DELETE FROM tasks WHERE parent_id IS NOT NULL"));
  ASSERT_EQ(backups_.keepCurrent(), Json(true));
  EXPECT_EQ(backups_.list(), Json::parse(R"([
    {"name":"nubo-2026-06-01.db","day":"2026-06-01","replaced":false,"tasks":3},
    {"name":"nubo-2026-06-01-093000-replaced.db","day":"2026-06-01","replaced":true,"tasks":2}])"));
}

TEST_F(Backups, ARestoreTakesOnlyAListedBackupByItsName) {
  ASSERT_EQ(backups_.backUpToday(), true);
  for (const char* name : {"../nubo.db", "nubo.db", "/etc/passwd", "nubo-2026-06-09.db"}) {
    const auto answer = backups_.restore(Json{{"name", name}});
    ASSERT_FALSE(answer) << name;
    EXPECT_EQ(answer.error().code, bridge::FailureCode::invalidArgument) << name;
  }
  EXPECT_EQ(backupNames(), std::vector<std::string>{"nubo-2026-06-01.db"});
}

TEST(BackupFolder, FollowsTheXdgRule) {
  EXPECT_EQ(backups::backupFolderFrom("/data", "/home/u").value(), fs::path("/data/Nubo/backups"));
  EXPECT_EQ(backups::backupFolderFrom("relative", "/home/u").value(), fs::path("/home/u/.local/share/Nubo/backups"));
  EXPECT_FALSE(backups::backupFolderFrom(nullptr, nullptr));
}

}  // namespace
}  // namespace nubo::storage::testing
