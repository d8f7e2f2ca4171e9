/*
 * Runs whole sync passes between devices that share one temporary folder and checks which batches
 * each of them applied. A Device joins its own in-memory change store to the shared folder and to
 * the account found or created there. A batch queued with addLocal() reaches another device only
 * after its owner has synced and the other device syncs afterwards, so the order of the sync()
 * calls matters. To imitate interruptions and damage, the tests change the files in the folder
 * between passes. The last test exercises the account connection alone.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include <fmt/format.h>

#include "support/memory_change_store.h"
#include "sync/crypto/envelope.h"
#include "sync/remote/folder_store.h"
#include "sync/remote/remote_layout.h"
#include "sync/run/account_access.h"
#include "sync/run/sync_pass.h"
#include "testing/temp_folder.h"

namespace nubo::sync {
namespace {

namespace fs = std::filesystem;
using testing::MemoryChangeStore;
using Applied = MemoryChangeStore::Applied;

// Kept cheap because each Device connects with its passphrase: the test of refused files alone
// builds 19 of them, three for each of six cases and one more for the foreign account.
const crypto::KdfParameters kQuickKdf{1u << 14, 8, 1};
// The ids ascend from laptop to desktop to phone, and the expected lists name the devices in that
// order. Other ids may need other expectations.
const std::string kLaptop = "1aa7000000000001";
const std::string kDesktop = "2de5000000000002";
const std::string kPhone = "3f00000000000003";

// One device: its change store and its connection to the shared folder.
struct Device {
  // The account is connected through remote, so remote must stay declared before it. The first
  // device on a folder creates the account and later ones join it, given the same passphrase.
  Device(const fs::path& root, const std::string& id, const std::string& passphrase = "shared secret")
      : remote(root), changes(id), account(*connectAccount(remote, passphrase, WhenNoAccount::Create, kQuickKdf)) {}

  // Fails the test when the pass as a whole fails. A refused file is not such a failure: the pass
  // still succeeds and lists it in the report.
  PassReport sync() {
    auto report = runSyncPass(remote, changes, account);
    EXPECT_TRUE(report) << report.error().text;
    return report.value_or(PassReport{});
  }

  remote::FolderStore remote;
  MemoryChangeStore changes;
  crypto::UnlockedAccount account;
};

fs::path changeFile(const fs::path& root, const std::string& device, std::uint64_t number) {
  return root / remote::changePath(device, number);
}

TEST(SyncPass, DevicesReceiveEachOthersBatchesInOrderAndOnlyOnce) {
  nubo::testing::TempFolder shared;
  Device laptop(shared.path(), kLaptop);
  Device desktop(shared.path(), kDesktop);
  Device phone(shared.path(), kPhone);
  EXPECT_EQ(laptop.account.accountId, desktop.account.accountId);

  laptop.changes.addLocal("laptop 1");
  laptop.changes.addLocal("laptop 2");
  desktop.changes.addLocal("desktop 1");
  EXPECT_EQ(laptop.sync().published, 2u);
  const PassReport desktopPass = desktop.sync();
  EXPECT_EQ(desktopPass.published, 1u);
  // One pass both publishes and applies: the desktop sends its own batch and takes the laptop's
  // two.
  EXPECT_EQ(desktopPass.applied, 2u);
  // The laptop's first pass ran before the desktop had published, so it needs a second one to
  // receive "desktop 1".
  laptop.sync();
  phone.sync();
  phone.sync();  // nothing new: nothing applied twice

  EXPECT_EQ(desktop.changes.applied(), (std::vector<Applied>{{kLaptop, 1, "laptop 1"}, {kLaptop, 2, "laptop 2"}}));
  EXPECT_EQ(laptop.changes.applied(), (std::vector<Applied>{{kDesktop, 1, "desktop 1"}}));
  EXPECT_EQ(phone.changes.applied(),
            (std::vector<Applied>{{kLaptop, 1, "laptop 1"}, {kLaptop, 2, "laptop 2"}, {kDesktop, 1, "desktop 1"}}));
  // What lies in the folder is ciphertext only.
  const std::string onDisk = nubo::testing::readFile(changeFile(shared.path(), kLaptop, 1));
  // The device id is hexadecimal and cannot contain this word, so a match could only come from the
  // batch's text.
  EXPECT_EQ(onDisk.find("laptop"), std::string::npos);
}

TEST(SyncPass, WaitsAtAGapUntilTheMissingFileArrives) {
  // A file-sync service may bring file 3 after file 4; 4 must not be applied before 3.
  nubo::testing::TempFolder shared;
  nubo::testing::TempFolder held;
  Device laptop(shared.path(), kLaptop);
  Device desktop(shared.path(), kDesktop);
  for (int i = 1; i <= 4; ++i) laptop.changes.addLocal(fmt::format("edit {}", i));
  laptop.sync();
  fs::rename(changeFile(shared.path(), kLaptop, 3), held.path() / "3");

  // Batches 1 and 2 are applied; 4 is there too but has to wait for 3.
  EXPECT_EQ(desktop.sync().applied, 2u);
  EXPECT_EQ(desktop.changes.applied().back(), (Applied{kLaptop, 2, "edit 2"}));

  fs::rename(held.path() / "3", changeFile(shared.path(), kLaptop, 3));
  // The two are 3 and 4: the pass goes on where the last one stopped.
  EXPECT_EQ(desktop.sync().applied, 2u);
  EXPECT_EQ(desktop.changes.applied().back(), (Applied{kLaptop, 4, "edit 4"}));
}

TEST(SyncPass, ADeviceBackFromAMonthAwayCatchesUpInOnePass) {
  nubo::testing::TempFolder shared;
  Device laptop(shared.path(), kLaptop);
  Device desktop(shared.path(), kDesktop);
  for (int day = 1; day <= 300; ++day) {
    laptop.changes.addLocal(fmt::format("edit {}", day));
    // The laptop syncs 30 times with 10 batches each, while the desktop does not sync until all
    // 300 are there.
    if (day % 10 == 0) laptop.sync();
  }
  EXPECT_EQ(desktop.sync().applied, 300u);
  // Stops the test on a wrong count, since the loop below indexes up to 299.
  ASSERT_EQ(desktop.changes.applied().size(), 300u);
  for (std::uint64_t i = 0; i < 300; ++i) EXPECT_EQ(desktop.changes.applied()[i].number, i + 1);
}

TEST(SyncPass, AnInterruptedRunNeitherUploadsTwiceNorLeavesTemporaries) {
  // The program stopped after the file was written and before the store noted it.
  nubo::testing::TempFolder shared;
  Device laptop(shared.path(), kLaptop);
  Device desktop(shared.path(), kDesktop);
  laptop.changes.addLocal("edit 1");
  laptop.sync();
  const std::string before = nubo::testing::readFile(changeFile(shared.path(), kLaptop, 1));
  // Makes the store offer batch 1 again although its file is already in the folder.
  laptop.changes.forgetPublished(1);
  laptop.changes.addLocal("edit 2");

  // The run that stopped also left an upload half done.
  const std::string leftover = remote::deviceFolder(kLaptop) + "/.0000000000000002.nubo-change.00ff00ff00ff00ff.part";
  shared.write(leftover, "half");

  // Batch 1 counts as published again, together with the new batch 2, yet its file must keep the
  // bytes of the first upload.
  EXPECT_EQ(laptop.sync().published, 2u);
  EXPECT_EQ(nubo::testing::readFile(changeFile(shared.path(), kLaptop, 1)), before);
  EXPECT_FALSE(fs::exists(shared.path() / leftover));
  desktop.sync();
  EXPECT_EQ(desktop.changes.applied(), (std::vector<Applied>{{kLaptop, 1, "edit 1"}, {kLaptop, 2, "edit 2"}}));
}

// In each case the laptop's file 2 is spoiled. The desktop must keep batch 1, refuse batch 2 and
// hold back batch 3 without listing it as refused, while both of the phone's batches come through.
TEST(SyncPass, RefusedFilesHandNothingOnAndHoldBackOnlyTheirDevice) {
  struct Case {
    const char* name;
    // Spoils the laptop's file 2 in the shared folder.
    std::function<void(const fs::path& root)> spoil;
  };
  const auto flipByte = [](const fs::path& file, std::size_t at) {
    std::string content = nubo::testing::readFile(file);
    // Flips a single bit, so the byte is certain to change whatever it was.
    content[at] ^= 0x20;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
  };
  // The first three cases damage the file itself. The last three put an intact file in the wrong
  // place, which shows that a file is accepted only for the account, device and number it was
  // sealed for.
  const Case cases[] = {
      {"flipped byte", [&](const fs::path& root) { flipByte(changeFile(root, kLaptop, 2), 30); }},
      {"truncated", [](const fs::path& root) { fs::resize_file(changeFile(root, kLaptop, 2), 25); }},
      {"emptied", [](const fs::path& root) { fs::resize_file(changeFile(root, kLaptop, 2), 0); }},
      {"file 1 copied over file 2",
       [](const fs::path& root) { fs::copy_file(changeFile(root, kLaptop, 1), changeFile(root, kLaptop, 2), fs::copy_options::overwrite_existing); }},
      {"the phone's file 2 moved into the laptop's folder",
       [](const fs::path& root) { fs::copy_file(changeFile(root, kPhone, 2), changeFile(root, kLaptop, 2), fs::copy_options::overwrite_existing); }},
      {"a file of another account with the same passphrase",
       [](const fs::path& root) {
         // The passphrase, device id and batch number are the same as in the main folder, so the
         // account is the one thing that can give the file away.
         nubo::testing::TempFolder otherShared;
         Device otherLaptop(otherShared.path(), kLaptop);
         otherLaptop.changes.addLocal("other 1");
         otherLaptop.changes.addLocal("other 2");
         otherLaptop.sync();
         fs::copy_file(changeFile(otherShared.path(), kLaptop, 2), changeFile(root, kLaptop, 2), fs::copy_options::overwrite_existing);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nubo::testing::TempFolder shared;
    Device laptop(shared.path(), kLaptop);
    Device phone(shared.path(), kPhone);
    Device desktop(shared.path(), kDesktop);
    for (int i = 1; i <= 3; ++i) laptop.changes.addLocal(fmt::format("laptop {}", i));
    // The phone needs two batches so that its file 2 exists for the case that copies it.
    for (int i = 1; i <= 2; ++i) phone.changes.addLocal(fmt::format("phone {}", i));
    laptop.sync();
    phone.sync();
    c.spoil(shared.path());

    const PassReport report = desktop.sync();
    // Exactly one, although batch 3 was not applied either: waiting behind a refused batch is not
    // a refusal.
    ASSERT_EQ(report.refused.size(), 1u);
    EXPECT_EQ(report.refused[0].device, kLaptop);
    EXPECT_EQ(report.refused[0].number, 2u);
    EXPECT_FALSE(report.refused[0].text.empty());
    EXPECT_EQ(desktop.changes.applied(),
              (std::vector<Applied>{{kLaptop, 1, "laptop 1"}, {kPhone, 1, "phone 1"}, {kPhone, 2, "phone 2"}}));
  }
}

TEST(SyncPass, AFileStillArrivingIsRefusedThenTakenOnceWhole) {
  // Some file-sync clients write a file in place, so a pass may meet it half there.
  nubo::testing::TempFolder shared;
  Device laptop(shared.path(), kLaptop);
  Device desktop(shared.path(), kDesktop);
  laptop.changes.addLocal("edit 1");
  laptop.changes.addLocal("edit 2");
  laptop.sync();
  const fs::path file = changeFile(shared.path(), kLaptop, 1);
  const std::string whole = nubo::testing::readFile(file);
  // File 1 is the one cut short, so the intact file 2 has to wait as well and nothing is applied.
  fs::resize_file(file, whole.size() / 2);

  EXPECT_EQ(desktop.sync().refused.size(), 1u);
  EXPECT_TRUE(desktop.changes.applied().empty());

  // The unnamed stream is closed at the end of this statement, so the whole content is written
  // before the next pass reads it.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << whole;
  const PassReport later = desktop.sync();
  // A refusal is not remembered: the next pass reads the file afresh and then goes on to batch 2.
  EXPECT_TRUE(later.refused.empty());
  EXPECT_EQ(desktop.changes.applied(), (std::vector<Applied>{{kLaptop, 1, "edit 1"}, {kLaptop, 2, "edit 2"}}));
}

TEST(SyncPass, AMalformedBatchIsRefusedAndLaterOnesWait) {
  nubo::testing::TempFolder shared;
  Device laptop(shared.path(), kLaptop);
  Device desktop(shared.path(), kDesktop);
  // This file arrives undamaged; it is the receiving store that refuses it, because the content
  // begins with "malformed". The pass must report that just as it reports a damaged file.
  laptop.changes.addLocal("malformed batch");
  laptop.changes.addLocal("edit 2");
  laptop.sync();
  const PassReport report = desktop.sync();
  ASSERT_EQ(report.refused.size(), 1u);
  EXPECT_EQ(report.refused[0].number, 1u);
  EXPECT_TRUE(desktop.changes.applied().empty());
}

TEST(SyncPass, PassesOverForeignAndHalfWrittenFiles) {
  nubo::testing::TempFolder shared;
  Device laptop(shared.path(), kLaptop);
  Device desktop(shared.path(), kDesktop);
  laptop.changes.addLocal("edit 1");
  laptop.sync();
  const fs::path folder = shared.path() / remote::deviceFolder(kLaptop);
  // A client's conflict copy, a half-written upload, a stray folder, a folder that is no device.
  fs::copy_file(changeFile(shared.path(), kLaptop, 1), folder / "0000000000000002 (1).nubo-change");
  shared.write(remote::deviceFolder(kLaptop) + "/.0000000000000002.nubo-change.00ff00ff00ff00ff.part", "half");
  // A folder with the name of a change file must not be read as one.
  fs::create_directories(folder / "0000000000000003.nubo-change");
  shared.write("nubo-sync/.stfolder/x", "");
  shared.write("nubo-sync/Thumbs.db", "");

  const PassReport report = desktop.sync();
  EXPECT_EQ(report.applied, 1u);
  // Files with other names are passed over in silence. Counted as refusals, they would be reported
  // on each pass.
  EXPECT_TRUE(report.refused.empty());
}

TEST(AccountAccess, WrongPassphraseMissingAccountAndRacingFirstDevices) {
  nubo::testing::TempFolder shared;
  remote::FolderStore store(shared.path());

  auto joinNothing = connectAccount(store, "p", WhenNoAccount::Refuse, kQuickKdf);
  ASSERT_FALSE(joinNothing);
  EXPECT_EQ(joinNothing.error().kind, SyncErrorKind::NoAccount);
  // A refused connection must leave the shared folder untouched, without even an empty sync
  // folder.
  EXPECT_FALSE(fs::exists(shared.path() / "nubo-sync"));

  auto first = connectAccount(store, "right", WhenNoAccount::Create, kQuickKdf);
  ASSERT_TRUE(first);
  // A second device asked to create while the first already has: it joins, it does not replace.
  auto second = connectAccount(store, "right", WhenNoAccount::Create, kQuickKdf);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->accountId, first->accountId);

  // Create applies only where no account exists, so a wrong passphrase is an error and not a
  // reason to make a second account.
  auto wrong = connectAccount(store, "wrong", WhenNoAccount::Create, kQuickKdf);
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().kind, SyncErrorKind::WrongPassphrase);

  // Cuts the account file off in the middle of its JSON. Even with Create and the right passphrase
  // it must not be replaced, since files sealed for the old account would be refused under a new
  // one.
  shared.write("nubo-sync/account", "{\"format\":1,");
  auto damaged = connectAccount(store, "right", WhenNoAccount::Create, kQuickKdf);
  ASSERT_FALSE(damaged);
  EXPECT_EQ(damaged.error().kind, SyncErrorKind::DamagedAccount);
}

}  // namespace
}  // namespace nubo::sync
