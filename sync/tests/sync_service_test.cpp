/*
 * Drives SyncService through connect, syncNow, status, conflicts, restoreConflict and disconnect,
 * and checks the replies, the database rows, the events and the stored secrets that result. A
 * Device pairs one database with one service: the test writes rows through its own connection, and
 * the service is given the path of the same file. Devices meet only in the shared folder or on the
 * WebDAV server, so a row travels by a pass on the writer and then a pass on the reader, and the
 * order of the calls matters. Unless a test passes shorter times, the timers are set to an hour
 * and stay out of the way.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "keyring_daemon.h"
#include "support/replica.h"
#include "support/webdav_servers.h"
#include "sync/secrets/secret_store.h"
#include "sync/service/sync_service.h"
#include "sync/sqlite_access.h"
#include "testing/temp_folder.h"

// The sync service as the page uses it, over a real shared folder and a real `rclone serve
// webdav`, with a real Secret Service: each device is a database file of its own, written the
// way the page writes, and a service of its own.
namespace nubo::sync::service {
namespace {

namespace fs = std::filesystem;
using bridge::Json;
using namespace std::chrono_literals;

// One call of the service's emit callback. The channel arrives as a string_view, so it is kept as
// an owned string that outlives the call.
struct Event {
  std::string channel;
  Json payload;
};

// One simulated device. service_ is declared last and so destroyed first, while the mutex and the
// event list that its callback uses still exist. The callback captures this, so a Device has to
// stay where it was built; the mutex member already rules out copying and moving it.
class Device {
 public:
  // The name picks the files: "home" gives home.db and home-config/sync.json, so names must differ
  // within one test. startService comes last because it reads the members set before it, the CA
  // file and the quiet time included.
  Device(const fs::path& folder, const std::string& name, std::chrono::milliseconds quiet = 1h, std::string caFile = {},
         std::chrono::milliseconds look = 1h)
      : file_(folder / (name + ".db")), settings_(folder / (name + "-config") / "sync.json"), look_(look) {
    testing::createDatabase(file_);
    auto writer = db::open(file_.string());
    EXPECT_TRUE(writer);
    writer_ = std::move(*writer);
    // The sample tasks of a new list would be the same rows on every device.
    EXPECT_TRUE(db::exec(writer_.get(), "DELETE FROM tasks"));
    caFile_ = std::move(caFile);
    quiet_ = quiet;
    startService();
  }

  // A new service on the same files: the program started again.
  void restart() {
    // The old service has to be gone before the new one is built, so that two never work on the
    // same files. The assignment in startService alone would not do that: make_unique finishes the
    // new service before the old one is released. Rows and recorded events survive a restart.
    service_.reset();
    startService();
  }

  SyncService& service() { return *service_; }
  const fs::path& settingsFile() const { return settings_; }

  // Runs on the test's own connection, past the service, as a write by the page would. A failed
  // assertion here returns from this helper only; the calling test goes on, marked as failed.
  void sql(const std::string& statement) { ASSERT_TRUE(db::exec(writer_.get(), statement)) << statement; }
  // The values go into the SQL text as they are, so they must not contain a single quote. The task
  // is placed at the top level; tests with several tasks give each a position of its own.
  void addTask(const std::string& id, const std::string& title, const std::string& position = "a0") {
    sql("INSERT INTO tasks (id, parent_id, position, title) VALUES ('" + id + "', NULL, '" + position + "', '" + title + "')");
  }
  // Reads column 0 only, so a query has to join what it wants into one text. A failing step ends
  // the loop just as the last row does.
  std::vector<std::string> rows(const std::string& query) const {
    std::vector<std::string> found;
    auto statement = db::Statement::prepare(writer_.get(), query);
    EXPECT_TRUE(statement);
    while (statement && statement->step().value_or(false)) found.push_back(statement->text(0));
    return found;
  }
  // Puts each task on one line, such as "t2 - a1 長い散歩 1". The coalesce is needed because joining
  // NULL to a text gives NULL in SQL, which would blank out every top-level task. The order by id
  // lets the lists of two devices be compared directly.
  std::vector<std::string> tasks() const { return rows("SELECT id || ' ' || coalesce(parent_id, '-') || ' ' || position || ' ' || title || ' ' || today FROM tasks ORDER BY id"); }

  // Returns a copy, so that a caller can walk it while the callback appends more under the same
  // mutex.
  std::vector<Event> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // The events are never cleared, so a match may come from any earlier pass of this device, even
  // from before a restart.
  bool sawChanged(const std::string& taskId) {
    for (const Event& event : events())
      if (event.channel == "sync.changed")
        for (const auto& id : event.payload["taskIds"])
          if (id == taskId) return true;
    return false;
  }

 private:
  // Builds the service from the stored members alone, so a restarted one gets the same files,
  // times and CA file as the first.
  void startService() {
    service_ = std::make_unique<SyncService>(SyncServiceOptions{
        .databaseFile = file_,
        .settingsFile = settings_,
        .emit = [this](std::string_view channel, Json payload) {
          std::lock_guard lock(mutex_);
          events_.push_back({std::string(channel), std::move(payload)});
        },
        .quietAfterWrite = quiet_,
        .period = 1h,
        .lookEvery = look_,
        // A light derivation: the real cost is the transport's own benchmark's business.
        .forNewAccount = {.costN = 1u << 14, .blockSizeR = 8, .parallelP = 1},
        .userAgent = "nubo-test",
        .trustedCaFile = caFile_});
    service_->start();
  }

  fs::path file_;
  fs::path settings_;
  std::string caFile_;
  // With 200ms a write goes out without a syncNow; with the default hour it waits for the test to
  // ask.
  std::chrono::milliseconds quiet_{};
  // Time between two looks for files from other devices, used apart from the full passes, whose
  // period is fixed at an hour.
  std::chrono::milliseconds look_;
  db::Connection writer_;
  std::mutex mutex_;
  std::vector<Event> events_;
  std::unique_ptr<SyncService> service_;
};

// Leaves out "create", so these arguments can only join: on an empty folder connect answers
// noAccount.
Json folderPlace(const fs::path& folder, const std::string& passphrase = "朝のコーヒー") {
  return Json{{"kind", "folder"}, {"location", folder.string()}, {"passphrase", passphrase}};
}

// The first device starts the sync there; the others join it.
Json creating(Json place) {
  place["create"] = true;
  return place;
}

// A success becomes a text that no test expects as a reason, so the comparison fails with a
// readable message and the error of a good reply is never read.
std::string reasonOf(const bridge::Reply& reply) { return reply ? std::string("(answered)") : reply.error().reason; }

// The keyring daemon is started once and shared by the whole suite, while every test gets a
// temporary folder of its own. Secrets are filed under the place they belong to, so the folder
// accounts of different tests do not meet in the shared keyring.
class SyncServiceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    keyringFolder_ = new nubo::testing::TempFolder();
    keyring_ = new testing::KeyringDaemon(keyringFolder_->path());
  }
  static void TearDownTestSuite() {
    // The daemon goes before the folder, since it was started on that folder's path.
    delete keyring_;
    delete keyringFolder_;
  }
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a missing daemon shows up as
    // this message and not as a row of secret store errors.
    ASSERT_TRUE(testing::KeyringDaemon::running()) << "gnome-keyring-daemon did not come up (run inside dbus-run-session)";
    fs::create_directories(shared());
  }
  fs::path shared() const { return temp_.path() / "shared"; }

  nubo::testing::TempFolder temp_;
  static inline nubo::testing::TempFolder* keyringFolder_ = nullptr;
  static inline testing::KeyringDaemon* keyring_ = nullptr;
};

// The connect without "create" has to come first, while the folder is still empty. Once the first
// device has made the account, the very same arguments join it, as the second device shows.
TEST_F(SyncServiceTest, ConnectCreatesTheAccountAndOthersJoinOnlyWithItsPassphrase) {
  Device first(temp_.path(), "first");
  Device second(temp_.path(), "second");
  Device stranger(temp_.path(), "stranger");

  // An empty place is not taken for a new sync unless that is asked for; nothing is written there.
  EXPECT_EQ(reasonOf(first.service().connect(folderPlace(shared()))), "noAccount");
  EXPECT_FALSE(fs::exists(shared() / "nubo-sync"));
  EXPECT_FALSE(fs::exists(first.settingsFile()));

  auto status = first.service().connect(creating(folderPlace(shared())));
  ASSERT_TRUE(status) << status.error().text;
  EXPECT_EQ((*status)["connected"], true);
  EXPECT_EQ((*status)["kind"], "folder");
  EXPECT_EQ((*status)["location"], shared().string());
  EXPECT_TRUE(fs::exists(shared() / "nubo-sync"));
  // The settings file names the place and holds no secret.
  const std::string settings = nubo::testing::readFile(first.settingsFile());
  EXPECT_NE(settings.find(shared().string()), std::string::npos);
  EXPECT_EQ(settings.find("朝のコーヒー"), std::string::npos);

  ASSERT_TRUE(second.service().connect(folderPlace(shared())));

  // A wrong passphrase is refused and leaves nothing behind.
  auto refused = stranger.service().connect(folderPlace(shared(), "夜の紅茶"));
  EXPECT_EQ(reasonOf(refused), "wrongPassphrase");
  EXPECT_FALSE(fs::exists(stranger.settingsFile()));
  EXPECT_EQ((*stranger.service().status())["connected"], false);
}

TEST_F(SyncServiceTest, RefusesPlacesItCannotUseWithTheirReasons) {
  Device device(temp_.path(), "device");
  struct Case {
    const char* name;
    Json args;
    std::string reason;
    bridge::FailureCode code;
  };
  // Arguments of the wrong form get invalidArgument with no reason. The missing folder is well
  // formed, so it is the one case that fails with a reason the page can name.
  const Case cases[] = {
      {"missing folder", folderPlace(temp_.path() / "nowhere"), "notFound", bridge::FailureCode::failed},
      {"relative folder", folderPlace("shared"), "", bridge::FailureCode::invalidArgument},
      {"plain http", Json{{"kind", "webdav"}, {"location", "http://127.0.0.1:1/"}, {"passphrase", "p"}}, "",
       bridge::FailureCode::invalidArgument},
      {"unknown kind", Json{{"kind", "ftp"}, {"location", "/tmp"}, {"passphrase", "p"}}, "", bridge::FailureCode::invalidArgument},
      {"empty passphrase", folderPlace(shared(), ""), "", bridge::FailureCode::invalidArgument},
      {"create not a yes or no", Json{{"kind", "folder"}, {"location", shared().string()}, {"passphrase", "p"}, {"create", "yes"}}, "",
       bridge::FailureCode::invalidArgument},
  };
  // One device takes all the cases in turn, so each refusal must also leave it without a settings
  // file before the next begins.
  for (const Case& c : cases) {
    auto reply = device.service().connect(c.args);
    ASSERT_FALSE(reply) << c.name;
    EXPECT_EQ(reply.error().code, c.code) << c.name;
    EXPECT_EQ(reply.error().reason, c.reason) << c.name;
    EXPECT_FALSE(fs::exists(device.settingsFile())) << c.name;
  }
}

TEST_F(SyncServiceTest, SyncNowBringsTwoDevicesToTheSameRowsAndTellsThePage) {
  Device home(temp_.path(), "home");
  Device work(temp_.path(), "work");
  home.addTask("t1", "買い物");
  home.addTask("t2", "散歩", "a1");
  ASSERT_TRUE(home.service().connect(creating(folderPlace(shared()))));
  ASSERT_TRUE(work.service().connect(folderPlace(shared())));
  // Home goes first because work's pass can only take what already lies in the folder.
  ASSERT_TRUE(home.service().syncNow());
  auto status = work.service().syncNow();
  ASSERT_TRUE(status);
  EXPECT_EQ((*status)["state"], "idle");
  EXPECT_TRUE((*status)["lastSyncedAt"].is_string());
  EXPECT_EQ(work.tasks(), home.tasks());
  EXPECT_TRUE(work.sawChanged("t1"));

  // Now the other way round, with an edit and an insert in one pass: work holds t1, t2 and t3, and
  // home must end with the same three rows.
  work.sql("UPDATE tasks SET title = '長い散歩', today = 1 WHERE id = 't2'");
  work.addTask("t3", "読書", "a2");
  ASSERT_TRUE(work.service().syncNow());
  ASSERT_TRUE(home.service().syncNow());
  EXPECT_EQ(home.tasks(), work.tasks());
  EXPECT_EQ(home.tasks().size(), 3u);
  EXPECT_TRUE(home.sawChanged("t3"));

  // Each pass told the page it started and how it ended.
  std::vector<std::string> states;
  for (const Event& event : home.events())
    if (event.channel == "sync.status") states.push_back(event.payload["state"]);
  // Home made two passes, and each reports at least a start and an end: 2 × 2 = 4.
  ASSERT_GE(states.size(), 4u);
  EXPECT_EQ(states.back(), "idle");
  EXPECT_NE(std::find(states.begin(), states.end(), "syncing"), states.end());
}

TEST_F(SyncServiceTest, TheRowsOwnTimesAreNeverListedAsConflicts) {
  // Every new database makes the same sample task at its own moment, and every edit stamps when
  // it was made: two devices disagree on both times without anybody having written them.
  Device home(temp_.path(), "home");
  Device work(temp_.path(), "work");
  // Writes the same id, position and title on each device, so that the two creation and update
  // times are all that differs.
  const auto sample = [](Device& device, const std::string& at) {
    device.sql("INSERT INTO tasks (id, parent_id, position, title, created_at, updated_at) VALUES ('s1', NULL, 'a0', 'サンプル', '" + at +
               "', '" + at + "')");
  };
  sample(home, "2026-12-01T09:00:00.000Z");
  sample(work, "2026-12-02T10:00:00.000Z");
  ASSERT_TRUE(home.service().connect(creating(folderPlace(shared()))));
  ASSERT_TRUE(work.service().connect(folderPlace(shared())));
  home.addTask("t2", "企画書", "a1");
  // Three passes are needed for two devices: home sends, work takes that and sends its own, and
  // home takes work's.
  for (Device* device : {&home, &work, &home}) ASSERT_TRUE(device->service().syncNow());
  // The two edits touch different fields, the title here and today on work, so both must survive
  // as "家で/1". Only updated_at is written on both sides.
  home.sql("UPDATE tasks SET title = '家で', updated_at = '2026-12-03T08:00:00.000Z' WHERE id = 't2'");
  std::this_thread::sleep_for(5ms);
  work.sql("UPDATE tasks SET today = 1, updated_at = '2026-12-03T08:00:01.000Z' WHERE id = 't2'");
  for (Device* device : {&home, &work, &home}) ASSERT_TRUE(device->service().syncNow());

  EXPECT_EQ(home.tasks(), work.tasks());
  EXPECT_EQ(home.rows("SELECT title || '/' || today FROM tasks WHERE id = 't2'"), std::vector<std::string>{"家で/1"});
  // The merge does record the losing times. A count above zero here shows that the empty lists
  // below come from leaving them out, not from there having been no conflict at all.
  EXPECT_GT(std::stoi(home.rows("SELECT count(*) FROM sync_open_conflicts").at(0)), 0) << "the losing times are still kept";
  for (Device* device : {&home, &work}) {
    auto conflicts = device->service().conflicts();
    ASSERT_TRUE(conflicts);
    EXPECT_EQ(conflicts->size(), 0u) << conflicts->dump();
    EXPECT_EQ((*device->service().status())["conflicts"], 0);
  }
}

TEST_F(SyncServiceTest, ALostTitleCanBeRestoredAndTheRestoreSyncs) {
  Device home(temp_.path(), "home");
  Device work(temp_.path(), "work");
  home.addTask("t1", "企画書");
  ASSERT_TRUE(home.service().connect(creating(folderPlace(shared()))));
  ASSERT_TRUE(work.service().connect(folderPlace(shared())));
  ASSERT_TRUE(home.service().syncNow());
  ASSERT_TRUE(work.service().syncNow());

  // Both titles are written before either device syncs again, so neither has seen the other's
  // edit. A sync in between would make the second an ordinary later change.
  home.sql("UPDATE tasks SET title = '企画書（家）' WHERE id = 't1'");
  std::this_thread::sleep_for(5ms);  // work's title is the later write
  work.sql("UPDATE tasks SET title = '企画書（職場）' WHERE id = 't1'");
  ASSERT_TRUE(home.service().syncNow());
  ASSERT_TRUE(work.service().syncNow());
  ASSERT_TRUE(home.service().syncNow());
  EXPECT_EQ(home.tasks(), work.tasks());
  EXPECT_EQ(home.rows("SELECT title FROM tasks"), std::vector<std::string>{"企画書（職場）"});

  auto conflicts = home.service().conflicts();
  ASSERT_TRUE(conflicts);
  ASSERT_EQ(conflicts->size(), 1u) << conflicts->dump();
  const Json conflict = (*conflicts)[0];
  EXPECT_EQ(conflict["taskId"], "t1");
  EXPECT_EQ(conflict["field"], "title");
  EXPECT_EQ(conflict["lostValue"], "企画書（家）");
  EXPECT_EQ(conflict["keptValue"], "企画書（職場）");
  // This is the task's title as it now stands, so here it equals the kept value; for a conflict in
  // another field it would still name the task.
  EXPECT_EQ(conflict["title"], "企画書（職場）");
  EXPECT_EQ((*home.service().status())["conflicts"], 1);

  // The restore changes home's row at once. Work sees it only after home has sent it and work has
  // made a pass of its own, hence the two syncs below.
  auto after = home.service().restoreConflict(Json{{"id", conflict["id"]}});
  ASSERT_TRUE(after) << after.error().text;
  EXPECT_TRUE(after->empty());
  EXPECT_EQ(home.rows("SELECT title FROM tasks"), std::vector<std::string>{"企画書（家）"});
  ASSERT_TRUE(home.service().syncNow());
  ASSERT_TRUE(work.service().syncNow());
  EXPECT_EQ(work.rows("SELECT title FROM tasks"), std::vector<std::string>{"企画書（家）"});

  // An id that names no open conflict changes nothing.
  for (const char* id : {"0/t1/3/1/ab", "nonsense", "9/t1/3/1/ab", "0/t1/99/1/ab"}) {
    auto refused = home.service().restoreConflict(Json{{"id", id}});
    ASSERT_FALSE(refused) << id;
    EXPECT_EQ(refused.error().code, bridge::FailureCode::invalidArgument) << id;
  }
  EXPECT_EQ(home.rows("SELECT title FROM tasks"), std::vector<std::string>{"企画書（家）"});
}

TEST_F(SyncServiceTest, DisconnectForgetsThePlaceAndSecretsAndKeepsEveryRow) {
  Device device(temp_.path(), "device");
  device.addTask("t1", "洗濯");
  ASSERT_TRUE(device.service().connect(creating(folderPlace(shared()))));
  ASSERT_TRUE(device.service().syncNow());

  auto status = device.service().disconnect();
  ASSERT_TRUE(status);
  EXPECT_EQ((*status)["connected"], false);
  EXPECT_EQ((*status)["location"], nullptr);
  EXPECT_FALSE(fs::exists(device.settingsFile()));
  // A keyring that cannot be read gives "?", so only a successful load that finds no secret equals
  // nullopt.
  EXPECT_EQ(secrets::loadSecret(secrets::SecretKind::Passphrase, shared().string()).value_or("?"), std::nullopt);
  EXPECT_EQ(device.rows("SELECT title FROM tasks"), std::vector<std::string>{"洗濯"});
  // Asking for a sync while disconnected is refused in the reply alone; the status checked next
  // must not carry it as an error.
  EXPECT_EQ(reasonOf(device.service().syncNow()), "notConnected");
  EXPECT_EQ((*device.service().status())["error"], nullptr);
}

TEST_F(SyncServiceTest, ConnectingElsewhereForgetsTheOldPlacesSecretsOnlyOnceTheNewPlaceIsSaved) {
  using secrets::SecretKind;
  const auto secret = [](SecretKind kind, const std::string& account) { return secrets::loadSecret(kind, account).value_or("?"); };
  testing::RcloneWebDav server;
  const auto place = server.settings();
  // Secrets of a server are filed under user@url, those of a folder under its path. If this text
  // did not match the service's, the later checks for nullopt would pass without proving anything;
  // the checks after the refused move, which find the secrets, rule that out.
  const std::string serverAccount = place.user + "@" + place.url;
  const fs::path other = temp_.path() / "other";
  fs::create_directories(other);
  // The owner makes the account in the other folder first, so the device's move there is a join,
  // and a different passphrase can be refused.
  Device owner(temp_.path(), "owner");
  ASSERT_TRUE(owner.service().connect(creating(folderPlace(other, "夜の紅茶"))));
  Device device(temp_.path(), "device", 1h, place.trustedCaFile);
  ASSERT_TRUE(device.service().connect(creating(
      Json{{"kind", "webdav"}, {"location", place.url}, {"user", place.user}, {"password", place.password}, {"passphrase", "朝のコーヒー"}})));

  // Refused: the server's connection and its secrets stay as they were.
  EXPECT_EQ(reasonOf(device.service().connect(folderPlace(other, "朝のコーヒー"))), "wrongPassphrase");
  EXPECT_EQ(secret(SecretKind::Passphrase, serverAccount), "朝のコーヒー");
  EXPECT_EQ(secret(SecretKind::WebDavPassword, serverAccount), place.password);
  // A whole pass shows that the old connection still works, beyond its secrets being present.
  EXPECT_EQ((*device.service().syncNow())["state"], "idle");

  // Moved to the folder: the server's password and passphrase leave the keyring.
  ASSERT_TRUE(device.service().connect(folderPlace(other, "夜の紅茶")));
  EXPECT_EQ(secret(SecretKind::Passphrase, serverAccount), std::nullopt);
  EXPECT_EQ(secret(SecretKind::WebDavPassword, serverAccount), std::nullopt);
  EXPECT_EQ(secret(SecretKind::Passphrase, other.string()), "夜の紅茶");

  // The same place again keeps its secret: it is the one in use.
  ASSERT_TRUE(device.service().connect(folderPlace(other, "夜の紅茶")));
  EXPECT_EQ(secret(SecretKind::Passphrase, other.string()), "夜の紅茶");
  // The restart drops whatever the service held in memory, so the idle pass shows that the
  // settings file and the keyring are enough to go on.
  device.restart();
  EXPECT_EQ((*device.service().syncNow())["state"], "idle");
}

TEST_F(SyncServiceTest, ARestartedProgramPicksUpFromTheSecretStoreAndSendsWritesByItself) {
  Device home(temp_.path(), "home", /*quiet=*/200ms);
  Device work(temp_.path(), "work");
  ASSERT_TRUE(home.service().connect(creating(folderPlace(shared()))));
  ASSERT_TRUE(work.service().connect(folderPlace(shared())));
  // Restarted before the write, so it is the new service, with its passphrase from the keyring,
  // that has to notice the task and send it.
  home.restart();
  home.addTask("t1", "電話");
  // No "sync now": the write goes out once the log has been quiet for a moment.
  bool arrived = false;
  // Allows at least 100 × 100ms = 10s. Work has to ask in every round because its own timers are
  // set to an hour; home is never asked.
  for (int attempt = 0; attempt < 100 && !arrived; ++attempt) {
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(work.service().syncNow());
    arrived = work.rows("SELECT title FROM tasks") == std::vector<std::string>{"電話"};
  }
  EXPECT_TRUE(arrived);
  EXPECT_EQ((*home.service().status())["error"], nullptr);
}

TEST_F(SyncServiceTest, AnotherDevicesNewFileIsFetchedByALookBetweenPassesWithoutSyncNow) {
  Device home(temp_.path(), "home", /*quiet=*/100ms);
  Device work(temp_.path(), "work", /*quiet=*/100ms, {}, /*look=*/300ms);
  ASSERT_TRUE(home.service().connect(creating(folderPlace(shared()))));
  ASSERT_TRUE(work.service().connect(folderPlace(shared())));
  // Polls work's database for about 100 × 50ms = 5s and leaves out syncNow on purpose: a call here
  // would fetch the file itself and hide a look that does nothing. The titles must be given in
  // sorted order, so 手紙 comes before 電話.
  const auto arrives = [&](const std::vector<std::string>& titles) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      if (work.rows("SELECT title FROM tasks ORDER BY title") == titles) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  };
  // From a device whose files work has never taken (only a pass has seen its folder), then again.
  ASSERT_TRUE(home.service().syncNow());
  ASSERT_TRUE(work.service().syncNow());
  home.addTask("t1", "電話");
  EXPECT_TRUE(arrives({"電話"}));
  home.addTask("t2", "手紙", "a1");
  EXPECT_TRUE(arrives({"手紙", "電話"}));
  EXPECT_EQ((*work.service().status())["error"], nullptr);
}

TEST_F(SyncServiceTest, AMissingPassphraseAtStartIsASecretStoreError) {
  Device device(temp_.path(), "device");
  ASSERT_TRUE(device.service().connect(creating(folderPlace(shared()))));
  // Taken out behind the service's back while the settings file still names the place, which is
  // why the status below still says connected.
  ASSERT_TRUE(secrets::forgetSecret(secrets::SecretKind::Passphrase, shared().string()));
  device.restart();
  auto status = device.service().syncNow();
  // The call itself succeeds and the failure stands in the status, unlike a sync without any
  // place, which is refused in the reply.
  ASSERT_TRUE(status);
  EXPECT_EQ((*status)["state"], "error");
  EXPECT_EQ((*status)["error"]["reason"], "secretStore");
  EXPECT_EQ((*status)["connected"], true);
}

// The same service through a real WebDAV server over HTTPS.
TEST_F(SyncServiceTest, ThroughWebDavWithItsPasswordAndItsFailures) {
  testing::RcloneWebDav server;
  const auto place = server.settings();
  Device home(temp_.path(), "home", 1h, place.trustedCaFile);
  Device work(temp_.path(), "work", 1h, place.trustedCaFile);
  const auto connectArgs = [&](const std::string& password) {
    return Json{{"kind", "webdav"}, {"location", place.url}, {"user", place.user}, {"password", password}, {"passphrase", "朝のコーヒー"}};
  };
  // The answer is unauthorised and not noAccount, although "create" is missing here too: the
  // server turns the request away before an account can be looked for.
  EXPECT_EQ(reasonOf(home.service().connect(connectArgs("wrong"))), "unauthorised");
  EXPECT_FALSE(fs::exists(home.settingsFile()));

  home.addTask("t1", "会議");
  ASSERT_TRUE(home.service().connect(creating(connectArgs(place.password))));
  ASSERT_TRUE(work.service().connect(connectArgs(place.password)));
  EXPECT_EQ(nubo::testing::readFile(home.settingsFile()).find(place.password), std::string::npos);
  ASSERT_TRUE(home.service().syncNow());
  ASSERT_TRUE(work.service().syncNow());
  EXPECT_EQ(work.tasks(), home.tasks());

  // The server gone: the pass ends in an error the page can name, and nothing is lost.
  server.stop();
  // Written while the server is down, so the row has to wait in work's database and go out with
  // the first pass after the restart.
  work.addTask("t2", "報告", "a1");
  auto status = work.service().syncNow();
  ASSERT_TRUE(status);
  EXPECT_EQ((*status)["state"], "error");
  EXPECT_EQ((*status)["error"]["reason"], "unreachable");
  // The server must come back at the same address, since both devices still hold the location read
  // at the start.
  server.restart();
  status = work.service().syncNow();
  ASSERT_TRUE(status);
  EXPECT_EQ((*status)["state"], "idle");
  ASSERT_TRUE(home.service().syncNow());
  EXPECT_EQ(home.tasks(), work.tasks());
  EXPECT_EQ(home.tasks().size(), 2u);
}

}  // namespace
}  // namespace nubo::sync::service
