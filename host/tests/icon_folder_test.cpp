/*
 * Checks how writeIconFolder copies the status icon's part of a resource table into a folder on
 * disk. Each test builds a table with carried(), points the call at a path inside its own
 * temporary folder and then looks at what is left there. The returned text is checked too: the
 * folder's path on success, an empty string on failure.
 */
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "host/desktop/icon_folder.h"
#include "host/resources/tests/table_builder.h"
#include "identity/identity.h"
#include "testing/temp_folder.h"

namespace nubo::desktop {
namespace {

using nubo::testing::readFile;

// A file replaced by a newly written one gets another inode even when the text is the same, which
// reading it back could not show. A failed stat gives 0.
ino_t inode(const std::filesystem::path& file) {
  struct stat info {};
  return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
}

const std::string kSmall = "hicolor/16x16/apps/nubo.png";
const std::string kLarge = "hicolor/256x256/apps/nubo.png";

resources::fixtures::TableBuilder carried(const std::string& large) {
  resources::fixtures::TableBuilder builder;
  builder.add("/index.html", "<p>page</p>")
      .add(std::string(kStatusIconPath) + kSmall, "small png")
      .add(std::string(kStatusIconPath) + kLarge, large)
      .add("/icon.svg", "<svg/>");
  return builder;
}

TEST(IconFolder, MirrorsTheCarriedThemeAndRewritesOnlyWhatDiffers) {
  nubo::testing::TempFolder root;
  const auto folder = (root.path() / "icons").string();
  const auto first = carried("large png");
  ASSERT_EQ(writeIconFolder(first.table(), folder), folder);
  EXPECT_EQ(readFile(root.path() / "icons" / kSmall), "small png");
  EXPECT_EQ(readFile(root.path() / "icons" / kLarge), "large png");
  // Only what lies below the status icon's path: the page's files stay inside the program.
  EXPECT_FALSE(std::filesystem::exists(root.path() / "icons" / "index.html"));
  EXPECT_FALSE(std::filesystem::exists(root.path() / "icons" / "icon.svg"));

  const auto smallBefore = inode(root.path() / "icons" / kSmall);
  // Only the large icon's text differs from the first table, so this one call has to keep one file
  // and replace the other.
  const auto next = carried("another large png");
  ASSERT_EQ(writeIconFolder(next.table(), folder), folder);
  EXPECT_EQ(inode(root.path() / "icons" / kSmall), smallBefore);  // equal, so not written again
  EXPECT_EQ(readFile(root.path() / "icons" / kLarge), "another large png");
}

TEST(IconFolder, RemovesTheSvgEarlierVersionsWrote) {
  nubo::testing::TempFolder root;
  const auto svg = root.write(std::string("icons/") + identity::kProgram + ".svg", "<svg/>");
  const auto table = carried("large png");
  ASSERT_EQ(writeIconFolder(table.table(), (root.path() / "icons").string()), (root.path() / "icons").string());
  EXPECT_FALSE(std::filesystem::exists(svg));
}

TEST(IconFolder, AnswersNothingWhenItCannotWrite) {
  nubo::testing::TempFolder root;
  // A regular file takes the folder's name, so no directory can be made there and no icon written
  // below it.
  const auto blocker = root.write("icons", "a file where the folder should be");
  const auto table = carried("large png");
  EXPECT_EQ(writeIconFolder(table.table(), blocker.string()), "");
}

}  // namespace
}  // namespace nubo::desktop
