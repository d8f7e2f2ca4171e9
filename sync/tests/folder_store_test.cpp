/*
 * Runs FolderStore against a real temporary folder, once for ordinary writes and once for places
 * that are missing or out of bounds. Results come back as values that hold either an answer or an
 * error with a kind, and the tests check the kind, since a caller has to tell an existing file, a
 * missing place and a refused path apart. The disk is also looked at directly, so a store that
 * merely reports the right thing does not pass.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "sync/remote/folder_store.h"
#include "testing/temp_folder.h"

namespace nubo::sync::remote {
namespace {

namespace fs = std::filesystem;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Sorted because directory_iterator gives entries in no fixed order, and callers compare with an
// exact list.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::ranges::sort(names);
  return names;
}

TEST(FolderStore, WritesWholeFilesAndNeverReplacesOne) {
  nubo::testing::TempFolder temp;
  FolderStore store(temp.path());
  ASSERT_TRUE(store.makeFolder("nubo-sync"));
  ASSERT_TRUE(store.makeFolder("nubo-sync"));  // again: fine

  ASSERT_TRUE(store.create("nubo-sync/account", bytesOf("first")));
  auto second = store.create("nubo-sync/account", bytesOf("second"));
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().kind, RemoteErrorKind::AlreadyExists);

  auto read = store.read("nubo-sync/account");
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, bytesOf("first"));
  // No temporary file is left beside it, after success or refusal.
  EXPECT_EQ(namesIn(temp.path() / "nubo-sync"), std::vector<std::string>{"account"});

  // The fallback is picked so that an error cannot pass: here it becomes nullopt, which is not 5,
  // and in the next two lines it becomes 1, which is not nullopt.
  EXPECT_EQ(store.fileSize("nubo-sync/account").value_or(std::nullopt), 5u);
  EXPECT_EQ(store.fileSize("nubo-sync/missing").value_or(1), std::nullopt);
  EXPECT_EQ(store.fileSize("nubo-sync").value_or(1), std::nullopt);  // a folder is no file

  auto listed = store.list("nubo-sync");
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ((*listed)[0].name, "account");
  EXPECT_FALSE((*listed)[0].folder);
}

TEST(FolderStore, ReportsMissingPlacesAndRefusesPathsOutsideTheRoot) {
  nubo::testing::TempFolder temp;
  // The root sits one level down, so that "../outside" names a file that really exists and could
  // be read.
  FolderStore store(temp.path() / "root");
  fs::create_directories(temp.path() / "root");
  temp.write("outside", "private");

  EXPECT_EQ(store.read("nubo-sync/account").error().kind, RemoteErrorKind::NotFound);
  EXPECT_EQ(store.list("nubo-sync").error().kind, RemoteErrorKind::NotFound);
  // create() makes no parent folders: the device's folder has to be there first.
  auto orphan = store.create("nubo-sync/a1b2c3d4e5f60718/0000000000000001.nubo-change", bytesOf("x"));
  ASSERT_FALSE(orphan);
  EXPECT_EQ(orphan.error().kind, RemoteErrorKind::NotFound);

  // The last path starts inside the root and climbs out later, so looking at the first part alone
  // would miss it. Local, not NotFound, shows that the path itself was refused.
  for (const char* escape : {"../outside", "/etc/hostname", "nubo-sync/../../outside"}) {
    auto read = store.read(escape);
    ASSERT_FALSE(read) << escape;
    EXPECT_EQ(read.error().kind, RemoteErrorKind::Local) << escape;
    EXPECT_FALSE(store.create(escape, bytesOf("x"))) << escape;
  }
  EXPECT_EQ(nubo::testing::readFile(temp.path() / "outside"), "private");
}

}  // namespace
}  // namespace nubo::sync::remote
