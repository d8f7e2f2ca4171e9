/*
 * Judges the login entry by its effect: Autostart writes or removes the desktop file, and
 * startedProgram reads it back through GLib, so escaping is checked by the program GLib would run.
 * Other tests look at the text autostartEntry builds and at removing or writing under unusual
 * folder states. Tests that touch the disk each work in their own TempFolder.
 */
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>

#include "host/desktop/autostart.h"
#include "host/platform/gobject_ptr.h"
#include "testing/temp_folder.h"

namespace nubo::desktop {
namespace {

// What a desktop makes of the entry's Exec key: the program it starts, read by GLib's own
// reader of desktop entries (which takes only an entry whose program exists) and split into
// arguments as GLib does before it starts one.
std::string startedProgram(const std::filesystem::path& entry) {
  platform::GObjectPtr<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(entry.c_str()));
  // Failures come back as marker texts, so the caller's comparison with the expected path fails
  // with a readable reason.
  if (!info) return "<unreadable entry>";
  gchar** argv = nullptr;
  if (!g_shell_parse_argv(g_app_info_get_commandline(G_APP_INFO(info.get())), nullptr, &argv, nullptr))
    return "<unparsable Exec>";
  std::string program = argv[0];
  g_strfreev(argv);
  return program;
}

class AutostartEntry : public ::testing::TestWithParam<std::string> {};

TEST_P(AutostartEntry, StartsThisVeryProgramWhateverItsPathHolds) {
  nubo::testing::TempFolder folder;
  const auto entry = folder.path() / "autostart" / "org.example.nubo.desktop";
  // The program must exist and be executable, or GLib would refuse the entry. The autostart folder
  // is not made here, so set(true) has to create it.
  const auto programFile = folder.write(GetParam() + "/nubo", "#!/bin/sh\n");
  std::filesystem::permissions(programFile, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
  const std::string program = programFile.string();
  Autostart autostart(entry.string(), program);
  ASSERT_FALSE(autostart.isEnabled());
  ASSERT_TRUE(autostart.set(true).has_value());
  EXPECT_TRUE(autostart.isEnabled());
  EXPECT_EQ(startedProgram(entry), program);
  std::stringstream text;
  text << std::ifstream(entry).rdbuf();
  // The line break in the searched text pins --autostart as the last argument on its line.
  EXPECT_NE(text.str().find(" --autostart\n"), std::string::npos) << text.str();
  ASSERT_TRUE(autostart.set(false).has_value());
  EXPECT_FALSE(autostart.isEnabled());
}

// The paths hold characters googletest does not accept in test names, so cases are named by index.
INSTANTIATE_TEST_SUITE_P(Paths, AutostartEntry,
                         ::testing::Values("plain", "with space", "quote\"dollar$back`tick", "back\\slash",
                                           "semi;colon&amp"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return std::to_string(info.index); });

TEST(AutostartEntryText, WritesAPercentSignTwiceSoItIsNoFieldCode) {
  EXPECT_NE(autostartEntry("/opt/a%b/nubo")->find("Exec=/opt/a%%b/nubo --autostart\n"), std::string::npos);
}

// A line break inside the path would end the Exec line early.
TEST(AutostartEntryText, RefusesAPathItCannotCarry) {
  EXPECT_FALSE(autostartEntry("/opt/new\nline/nubo").has_value());
}

TEST(Autostart, RemovingAnEntryThatIsNotThereSucceeds) {
  nubo::testing::TempFolder folder;
  Autostart autostart((folder.path() / "autostart" / "x.desktop").string(), "/usr/bin/nubo");
  EXPECT_TRUE(autostart.set(false).has_value());
}

// A regular file occupies the folder's name, so the folder cannot be created whatever rights the
// user has.
TEST(Autostart, TellsWhyTheFolderCannotBeWritten) {
  nubo::testing::TempFolder folder;
  folder.write("autostart", "a file where the folder belongs");
  Autostart autostart((folder.path() / "autostart" / "x.desktop").string(), "/usr/bin/nubo");
  auto result = autostart.set(true);
  ASSERT_FALSE(result.has_value());
  EXPECT_NE(result.error().find("autostart folder"), std::string::npos) << result.error();
}

}  // namespace
}  // namespace nubo::desktop
