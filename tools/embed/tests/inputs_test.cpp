/*
 * Checks collectInputs against real files in a temporary tree: path mapping and order, exact
 * bytes, and the refusal of clashing or missing directories.
 */
#include "inputs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "temp_tree.h"

namespace nubo::embed {
namespace {

using ::testing::HasSubstr;
using nubo::embed::fixtures::TempTree;

// Reduces the result to its paths, so one matcher can check names and order together.
std::vector<std::string> pathsOf(const std::vector<InputFile>& files) {
  std::vector<std::string> paths;
  for (const auto& file : files) paths.push_back(file.path);
  return paths;
}

TEST(CollectInputs, MapsEveryDirectoryToTheRootAndSortsAllPathsByteForByte) {
  TempTree tree;
  tree.write("ui/index.html", "<html>");
  tree.write("ui/assets/index-1.js", "js");
  tree.write("res/icon.svg", "<svg/>");
  tree.write("res/Z.txt", "upper case sorts first");
  tree.write("res/\xc3\xa9.txt", "bytes above 0x7f sort last");

  // The trailing separator on one directory must not change the paths.
  const std::vector<std::filesystem::path> dirs{tree.root() / "ui/", tree.root() / "res"};
  auto files = collectInputs(dirs);

  ASSERT_TRUE(files) << files.error();
  // 'Z' (0x5a) sorts before 'a' (0x61), and "/icon.svg" before "/index.html" because 'c' comes
  // before 'n'. The byte 0xc3 comes last, since std::string compares characters as unsigned.
  EXPECT_THAT(pathsOf(*files), ::testing::ElementsAre("/Z.txt", "/assets/index-1.js", "/icon.svg", "/index.html",
                                                      "/\xc3\xa9.txt"));
  EXPECT_EQ((*files)[1].bytes, "js");
}

TEST(CollectInputs, KeepsBytesExactly) {
  TempTree tree;
  // The length is given because the third byte is NUL, which would otherwise end the string after
  // two bytes. The line end and 0x1a would expose a text-mode read on platforms that translate
  // them.
  const std::string binary("\xff\xfb\x00\r\n\x1a", 6);
  tree.write("res/notification.mp3", binary);
  const std::vector<std::filesystem::path> dirs{tree.root() / "res"};
  auto files = collectInputs(dirs);
  ASSERT_TRUE(files) << files.error();
  ASSERT_EQ(files->size(), 1u);
  EXPECT_EQ((*files)[0].bytes, binary);
}

TEST(CollectInputs, RefusesAPathThatTwoDirectoriesBothProvide) {
  TempTree tree;
  // Both files map to "/icon.svg"; their contents play no part, as the clash is found before any
  // file is read.
  tree.write("ui/icon.svg", "from the UI build");
  tree.write("res/icon.svg", "ours");
  const std::vector<std::filesystem::path> dirs{tree.root() / "ui", tree.root() / "res"};

  auto files = collectInputs(dirs);

  ASSERT_FALSE(files);
  EXPECT_THAT(files.error(), HasSubstr("duplicate path /icon.svg"));
}

TEST(CollectInputs, RefusesAMissingDirectory) {
  TempTree tree;
  // Nothing creates this directory, so it is refused before any listing starts.
  const std::vector<std::filesystem::path> dirs{tree.root() / "absent"};
  auto files = collectInputs(dirs);
  ASSERT_FALSE(files);
  EXPECT_THAT(files.error(), HasSubstr("not a directory"));
}

}  // namespace
}  // namespace nubo::embed
