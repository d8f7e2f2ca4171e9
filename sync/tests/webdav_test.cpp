/*
 * Tests WebDavStore against real rclone and Apache servers, and against AnsweringServer, which
 * gives set answers for failures that a real server does not produce on demand. The store creates
 * a file by uploading it under a temporary name and then moving it to the final one, and several
 * cases rest on that order. The later tests go a layer up and run connectAccount and runSyncPass
 * over the store, with a MemoryChangeStore holding each device's changes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "support/memory_change_store.h"
#include "support/webdav_servers.h"
#include "sync/remote/remote_layout.h"
#include "sync/remote/webdav_store.h"
#include "sync/run/account_access.h"
#include "sync/run/sync_pass.h"

namespace nubo::sync::remote {
namespace {

namespace fs = std::filesystem;
using testing::AnsweringServer;
using testing::RealWebDav;
using testing::WebDavServerKind;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Opening succeeds even with a wrong password, which is refused only at the first request. A plain
// http address is refused by open itself, so that test calls open directly.
std::unique_ptr<WebDavStore> storeFor(const WebDavSettings& settings) {
  auto store = WebDavStore::open(settings);
  EXPECT_TRUE(store) << store.error().text;
  return std::move(*store);
}

// The cases every real server must pass: rclone's and Apache's.
class RealServer : public ::testing::TestWithParam<WebDavServerKind> {
 protected:
  // GoogleTest builds a new fixture for each test, so stopping the server in one does not touch
  // the next. The reference below must stay declared after this pointer, since it is bound to the
  // object the pointer owns.
  std::unique_ptr<RealWebDav> started = testing::startWebDav(GetParam());
  RealWebDav& server = *started;
};

INSTANTIATE_TEST_SUITE_P(Servers, RealServer, ::testing::Values(WebDavServerKind::Rclone, WebDavServerKind::Apache),
                         [](const auto& info) { return info.param == WebDavServerKind::Rclone ? "rclone" : "apache"; });

TEST_P(RealServer, CreatesListsAndReadsFiles) {
  auto store = storeFor(server.settings());
  ASSERT_TRUE(store->makeFolder("nubo-sync"));
  // The repeat has to succeed: a folder that is already there is no error, while a file that is
  // already there is one, as shown below.
  ASSERT_TRUE(store->makeFolder("nubo-sync"));
  ASSERT_TRUE(store->makeFolder("nubo-sync/a1b2c3d4e5f60718"));
  const std::string path = changePath("a1b2c3d4e5f60718", 1);
  Bytes binary(70000);
  // As 7 and 256 share no factor, the bytes run through all 256 values, zero and line breaks
  // included. At 70000 bytes the body is also larger than 64 KiB.
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<std::uint8_t>(i * 7);
  ASSERT_TRUE(store->create(path, binary));

  // Other bytes under the same name must fail and leave the first content in place, which the read
  // then confirms.
  auto again = store->create(path, bytesOf("replacement"));
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().kind, RemoteErrorKind::AlreadyExists);
  auto read = store->read(path);
  ASSERT_TRUE(read) << read.error().text;
  EXPECT_EQ(*read, binary);

  auto root = store->list("nubo-sync");
  ASSERT_TRUE(root) << root.error().text;
  ASSERT_EQ(root->size(), 1u);
  EXPECT_EQ((*root)[0].name, "a1b2c3d4e5f60718");
  EXPECT_TRUE((*root)[0].folder);
  auto device = store->list("nubo-sync/a1b2c3d4e5f60718");
  ASSERT_TRUE(device);
  // Only the final file: the temporary upload was moved, not copied.
  ASSERT_EQ(device->size(), 1u);
  EXPECT_EQ((*device)[0].name, "0000000000000001.nubo-change");

  // A look at one file: its size without its bytes, and nothing for a name not there.
  EXPECT_EQ(store->fileSize(path).value_or(std::nullopt), binary.size());
  // A failed call would become the size 1 here, so only a successful answer that there is no such
  // file equals nullopt. The check before it falls back to nullopt for the opposite reason.
  EXPECT_EQ(store->fileSize(changePath("a1b2c3d4e5f60718", 2)).value_or(1), std::nullopt);
  EXPECT_EQ(store->fileSize("nubo-sync/missing/x").value_or(1), std::nullopt);

  EXPECT_EQ(store->read("nubo-sync/missing").error().kind, RemoteErrorKind::NotFound);
  auto missingList = store->list("nubo-sync/missing");
  EXPECT_EQ(missingList.error().kind, RemoteErrorKind::NotFound) << missingList.error().text;
  auto orphan = store->create("nubo-sync/no-folder/x", bytesOf("x"));
  // The standard answer is 409 (Apache's); rclone gives 404. Either says the folder is missing.
  ASSERT_FALSE(orphan);
  EXPECT_TRUE(orphan.error().kind == RemoteErrorKind::Conflict || orphan.error().kind == RemoteErrorKind::NotFound) << orphan.error().text;
}

TEST_P(RealServer, RefusesAWrongPasswordAnUntrustedServerAndPlainHttp) {
  auto wrong = storeFor(server.settings("battery staple"));
  auto listed = wrong->list("nubo-sync");
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().kind, RemoteErrorKind::Unauthorized);
  // The text of the error must not quote the password that was tried.
  EXPECT_EQ(listed.error().text.find("battery"), std::string::npos);

  WebDavSettings stranger = server.settings();
  stranger.trustedCaFile = "";  // the system's trust store does not know the test's authority
  auto untrusted = storeFor(stranger)->list("nubo-sync");
  ASSERT_FALSE(untrusted);
  EXPECT_EQ(untrusted.error().kind, RemoteErrorKind::Certificate);

  WebDavSettings plain = server.settings();
  plain.url = "http://127.0.0.1:1/";
  EXPECT_FALSE(WebDavStore::open(plain));
}

TEST(WebDavStore, MapsEveryErrorAnswerToItsKind) {
  struct Case {
    const char* answers;
    std::function<std::expected<void, RemoteError>(WebDavStore&)> call;
    RemoteErrorKind kind;
  };
  const auto create = [](WebDavStore& store) { return store.create("nubo-sync/x", bytesOf("x")); };
  const auto makeFolder = [](WebDavStore& store) { return store.makeFolder("nubo-sync"); };
  // read and list return values of their own; dropping them gives all four calls the one signature
  // that the table needs.
  const auto read = [](WebDavStore& store) -> std::expected<void, RemoteError> {
    auto bytes = store.read("nubo-sync/account");
    if (!bytes) return std::unexpected(bytes.error());
    return {};
  };
  const auto list = [](WebDavStore& store) -> std::expected<void, RemoteError> {
    auto entries = store.list("nubo-sync");
    if (!entries) return std::unexpected(entries.error());
    return {};
  };
  // create sends a PUT and then a MOVE, so "PUT=201,MOVE=412" lets the upload through and fails
  // the renaming. A 412 there means the final name is taken, hence AlreadyExists, while 423 means
  // Locked at either step.
  const Case cases[] = {
      {"*=403", list, RemoteErrorKind::Forbidden},
      {"*=404", read, RemoteErrorKind::NotFound},
      {"MKCOL=409", makeFolder, RemoteErrorKind::Conflict},
      {"PUT=423,*=204", create, RemoteErrorKind::Locked},
      {"PUT=201,MOVE=423,*=204", create, RemoteErrorKind::Locked},
      {"PUT=507,*=204", create, RemoteErrorKind::InsufficientStorage},
      {"PUT=201,MOVE=412,*=204", create, RemoteErrorKind::AlreadyExists},
      {"PROPFIND=200", list, RemoteErrorKind::ServerFault},  // a web page, not a listing
      {"PROPFIND=207", list, RemoteErrorKind::ServerFault},  // a listing with no body
      {"*=502", read, RemoteErrorKind::ServerFault},
      {"*=302", read, RemoteErrorKind::ServerFault},
      {"GET=cut", read, RemoteErrorKind::Unreachable},    // the server went away mid-body
      {"GET=stall", read, RemoteErrorKind::Unreachable},  // the server went silent mid-body
  };
  for (const Case& c : cases) {
    AnsweringServer server(c.answers);
    auto store = storeFor(server.settings());
    auto result = c.call(*store);
    ASSERT_FALSE(result) << c.answers;
    EXPECT_EQ(result.error().kind, c.kind) << c.answers << ": " << result.error().text;
    EXPECT_FALSE(result.error().text.empty());
  }
}

TEST_P(RealServer, AServerGoneMidUploadLeavesNothingUnderTheFinalName) {
  WebDavSettings settings = server.settings();
  // Kept short so that the upload ends soon even if the dead connection goes silent and is never
  // closed.
  settings.stallTimeout = std::chrono::seconds(2);
  auto store = storeFor(settings);
  ASSERT_TRUE(store->makeFolder("nubo-sync"));
  ASSERT_TRUE(store->makeFolder("nubo-sync/a1b2c3d4e5f60718"));
  const std::string path = changePath("a1b2c3d4e5f60718", 1);
  const fs::path folder = server.servedFolder() / "nubo-sync/a1b2c3d4e5f60718";

  // Stop the server once the first bytes of the upload have reached its disk.
  std::atomic<bool> done = false;
  // Watches the served folder on disk because the main thread is busy inside create and cannot
  // tell how far the upload has come.
  std::thread stopper([&] {
    while (!done) {
      for (const auto& entry : fs::directory_iterator(folder)) {
        std::error_code ignored;
        if (entry.file_size(ignored) > 0) {
          server.stop();
          return;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  // 48 MiB, large enough that a watcher looking every 2ms can catch the upload before it is
  // complete.
  const Bytes big(48u << 20, 0x5a);
  auto created = store->create(path, big);
  // Has to come before the join: had the upload ended without the watcher seeing a file, the
  // thread would otherwise loop on and the join would never return.
  done = true;
  stopper.join();
  ASSERT_FALSE(created);
  EXPECT_EQ(created.error().kind, RemoteErrorKind::Unreachable) << created.error().text;

  server.restart();
  EXPECT_FALSE(fs::exists(server.servedFolder() / path));
  auto listed = store->list("nubo-sync/a1b2c3d4e5f60718");
  ASSERT_TRUE(listed) << listed.error().text;
  // A leftover under a temporary name is allowed at this point; what must not appear is a name
  // that reads as a numbered change.
  for (const RemoteEntry& entry : *listed) EXPECT_FALSE(changeNumber(entry.name)) << entry.name;
  // Once the server is back, the same upload goes through, and the next pass that publishes
  // clears what the broken one left.
  EXPECT_TRUE(store->create(path, bytesOf("small")));
  testing::MemoryChangeStore changes("a1b2c3d4e5f60718");
  changes.addLocal("edit 1");
  changes.addLocal("edit 2");
  // Number 1 is already taken by the small file above, so edit 1 counts as sent. That leaves edit
  // 2 for the pass, which must publish something in order to clear the leftovers.
  ASSERT_TRUE(changes.markPublished(1));
  auto account = connectAccount(*store, "p", WhenNoAccount::Create, {1u << 14, 8, 1});
  ASSERT_TRUE(account) << account.error().text;
  auto pass = runSyncPass(*store, changes, *account);
  ASSERT_TRUE(pass) << pass.error().text;
  auto after = store->list("nubo-sync/a1b2c3d4e5f60718");
  ASSERT_TRUE(after);
  std::vector<std::string> names;
  // (Apache keeps its own half-received file under a name of its own; that one is the server's.)
  for (const RemoteEntry& entry : *after) {
    if (changeNumber(entry.name) || isTemporaryName(entry.name)) names.push_back(entry.name);
  }
  std::ranges::sort(names);
  EXPECT_EQ(names, (std::vector<std::string>{"0000000000000001.nubo-change", "0000000000000002.nubo-change"}));
}

TEST_P(RealServer, ThreeDevicesExchangeThroughIt) {
  const crypto::KdfParameters quick{1u << 14, 8, 1};
  struct Device {
    std::unique_ptr<WebDavStore> store;
    testing::MemoryChangeStore changes;
    std::optional<crypto::UnlockedAccount> account;
  };
  Device devices[3] = {{storeFor(server.settings()), testing::MemoryChangeStore("1aa7000000000001"), {}},
                       {storeFor(server.settings()), testing::MemoryChangeStore("2de5000000000002"), {}},
                       {storeFor(server.settings()), testing::MemoryChangeStore("3f00000000000003"), {}}};
  for (Device& device : devices) {
    // All three pass Create: the first makes the account, and the others find it there and unlock
    // it with the same passphrase.
    auto account = connectAccount(*device.store, "shared secret", WhenNoAccount::Create, quick);
    ASSERT_TRUE(account) << account.error().text;
    device.account = *account;
    device.changes.addLocal(device.changes.deviceId() + " edit");
  }
  // The first device passes before the others have sent anything, so it gets their edits only in
  // the second round. The third already finds both in the first.
  for (int round = 0; round < 2; ++round) {
    for (Device& device : devices) {
      auto report = runSyncPass(*device.store, device.changes, *device.account);
      ASSERT_TRUE(report) << report.error().text;
      EXPECT_TRUE(report->refused.empty());
    }
  }
  // Two applied changes are the edits of the other two devices; a device's own edit is not applied
  // to itself.
  for (Device& device : devices) EXPECT_EQ(device.changes.applied().size(), 2u) << device.changes.deviceId();

  auto wrong = connectAccount(*devices[0].store, "not it", WhenNoAccount::Refuse, quick);
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().kind, SyncErrorKind::WrongPassphrase);

  server.stop();
  // The pass fails as a whole, and its error keeps the store's own kind in remote, so a caller can
  // still tell an unreachable server from other failures.
  auto offline = runSyncPass(*devices[0].store, devices[0].changes, *devices[0].account);
  ASSERT_FALSE(offline);
  EXPECT_EQ(offline.error().remote, RemoteErrorKind::Unreachable);
}

}  // namespace
}  // namespace nubo::sync::remote
