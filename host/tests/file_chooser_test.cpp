/*
 * Checks saving and loading of user files against a real folder, and the cleaning of proposed file
 * names. The fixture gives each test an empty folder, and the tests compare both the bytes of the
 * target and the folder's full listing, so a leftover temporary file shows up as an extra name.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "host/desktop/file_chooser.h"

namespace {

namespace fs = std::filesystem;
using nubo::desktop::readFileUpTo;
using nubo::desktop::suggestedFileName;
using nubo::desktop::writeFileWhole;

class FileChooserFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder.
    folder_ = fs::temp_directory_path() / ("nubo-file-saver-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Binary mode keeps the byte order mark and the \r\n line ends comparable byte for byte.
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder_)) found.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted before they are compared.
    std::sort(found.begin(), found.end());
    return found;
  }

  fs::path folder_;
};

TEST_F(FileChooserFiles, ReplacesAFileWholeAndLeavesNothingBeside) {
  const fs::path target = folder_ / "履歴.csv";
  std::ofstream(target) << "old";
  const std::string content = "\xEF\xBB\xBF日付,タスク\r\n2026-06-01,\"a,b\"\r\n";
  ASSERT_TRUE(writeFileWhole(target.string(), content));
  EXPECT_EQ(read(target), content);
  EXPECT_EQ(names(), std::vector<std::string>{"履歴.csv"});
}

TEST_F(FileChooserFiles, AFailedSaveLeavesWhatWasThereAndNoPartialFile) {
  // A folder of that name: the content is written in full beside it, and then cannot take the
  // name, even for a user who may write anywhere.
  const fs::path target = folder_ / "export.json";
  // The inner folder makes the target a non-empty directory, which a rename cannot replace, and
  // its survival shows that nothing was cleared away first.
  fs::create_directories(target / "kept");
  const auto written = writeFileWhole(target.string(), "new");
  ASSERT_FALSE(written);
  EXPECT_NE(written.error().find(target.string()), std::string::npos);
  EXPECT_TRUE(fs::is_directory(target / "kept"));
  EXPECT_EQ(names(), std::vector<std::string>{"export.json"});
}

TEST_F(FileChooserFiles, AMissingFolderIsRefusedWithItsName) {
  const fs::path target = folder_ / "missing" / "export.csv";
  const auto written = writeFileWhole(target.string(), "new");
  ASSERT_FALSE(written);
  EXPECT_NE(written.error().find("cannot create a file beside " + target.string()), std::string::npos);
}

// The limit is inclusive: ten bytes pass with a limit of 10 and are refused with 9. A missing file
// is an error too, not an empty text.
TEST_F(FileChooserFiles, ReadsAWholeFileUpToTheLimitAndRefusesALargerOne) {
  const fs::path file = folder_ / "export.json";
  std::ofstream(file) << "0123456789";
  EXPECT_EQ(readFileUpTo(file.string(), 10).value(), "0123456789");
  const auto tooLarge = readFileUpTo(file.string(), 9);
  ASSERT_FALSE(tooLarge);
  EXPECT_NE(tooLarge.error().find("larger than 9 bytes"), std::string::npos);
  EXPECT_FALSE(readFileUpTo((folder_ / "missing").string(), 10));
}

// A proposal that ends in a slash or is just \"..\" leaves no usable name and gives an empty text.
TEST(SuggestedFileName, KeepsOnlyTheLastComponentOfWhatThePageProposes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"nubo-2026-06-01.csv", "nubo-2026-06-01.csv"},
      {"../../.bashrc", ".bashrc"},
      {"/etc/passwd", "passwd"},
      {"..", ""},
      {"a/", ""},
  };
  for (const auto& [proposed, kept] : cases) EXPECT_EQ(suggestedFileName(proposed), kept) << proposed;
}

}  // namespace
