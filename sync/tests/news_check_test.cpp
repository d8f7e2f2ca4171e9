#include <gtest/gtest.h>

#include <map>
#include <string>

#include "sync/remote/folder_store.h"
#include "sync/remote/remote_layout.h"
#include "sync/run/news_check.h"
#include "testing/temp_folder.h"

namespace nubo::sync {
namespace {

namespace fs = std::filesystem;

const std::string kSelf = "9e8d7c6b5a493827";
const std::string kHome = "a1b2c3d4e5f60718";
const std::string kWork = "0f1e2d3c4b5a6978";

class NewsCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& device : {kSelf, kHome}) fs::create_directories(temp_.path() / remote::deviceFolder(device));
  }
  void put(const std::string& device, std::uint64_t number, const std::string& bytes) {
    temp_.write(remote::changePath(device, number), bytes);
  }
  bool anyNews(const std::map<std::string, std::uint64_t>& applied) {
    auto news = check_.anyNews(store_, kSelf, applied);
    EXPECT_TRUE(news) << news.error().text;
    return news.value_or(false);
  }

  nubo::testing::TempFolder temp_;
  remote::FolderStore store_{temp_.path()};
  NewsCheck check_;
};

TEST_F(NewsCheckTest, CountsADevicesNextFileOnceAndAgainOnlyWhenItGrows) {
  put(kHome, 1, "one");
  put(kHome, 2, "two");
  put(kSelf, 1, "this device's own");
  std::map<std::string, std::uint64_t> applied{{kHome, 2}};
  EXPECT_FALSE(anyNews(applied));  // everything there is applied
  temp_.write("nubo-sync/account", "not a device");
  temp_.write("nubo-sync/stray/0000000000000001.nubo-change", "not a device's folder");
  EXPECT_FALSE(anyNews(applied));

  // A device never applied from is looked for from its first file.
  put(kWork, 1, "half");
  EXPECT_TRUE(anyNews(applied));
  // The pass could not take it (still arriving): not news again until it changes.
  EXPECT_FALSE(anyNews(applied));
  put(kWork, 1, "half and the rest");
  EXPECT_TRUE(anyNews(applied));

  // Taken: the next number is looked for, and a later file beyond a gap is not.
  applied[kWork] = 1;
  put(kWork, 3, "three");
  EXPECT_FALSE(anyNews(applied));
  put(kWork, 2, "two");
  EXPECT_TRUE(anyNews(applied));
}

}  // namespace
}  // namespace nubo::sync
