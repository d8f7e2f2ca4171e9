/*
 * Tests the Windows installation on a Linux machine: telling file kinds apart, building and
 * splitting command lines, writing the working folder and starting the installer. Shell scripts
 * named like installers take the place of real ones and write the arguments they receive to a
 * file, which the tests then read. The preparation tests stop before anything is started and look
 * at the files, program and arguments that result. The last test goes through check, download and
 * install by way of the service, with the install step in a forked child because success ends the
 * process.
 */
#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/update_fixture.h"
#include "support/zip_builder.h"
#include "update/install/file_kind.h"
#include "update/install/launcher.h"
#include "update/install/windows/command_line.h"
#include "update/install/windows/installer_args.h"
#include "update/install/windows/windows_installer.h"
#include "update/register.h"

namespace nubo::update {
namespace {

using namespace windows;
using bridge::Json;
using testing::makeZip;
using nubo::testing::readFile;
using nubo::testing::TempFolder;
using testing::ZipEntry;

signature::ByteView bytesOf(const std::string& text) { return signature::asBytes(text); }

// A marker has to be complete: seven of the eight bytes that mark a Windows installer package give
// no kind, and neither does a lone "M". A zip may also begin with "PK00" ahead of its first
// entry's marker.
TEST(FileKind, RecognisedByTheFirstBytes) {
  const std::pair<std::string, std::optional<FileKind>> cases[] = {
      {std::string("PK\x03\x04", 4), FileKind::zip},
      {std::string("PK\x05\x06rest", 8), FileKind::zip},
      {std::string("PK\x07\x08", 4), FileKind::zip},
      {std::string("PK00PK\x03\x04", 8), FileKind::zip},
      {"MZ", FileKind::executable},
      {"MZ\x90\x00", FileKind::executable},
      {std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), FileKind::windowsInstaller},
      {std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A", 7), std::nullopt},
      {std::string("PK\x03", 3), std::nullopt},
      {"M", std::nullopt},
      {"#!/bin/sh", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [bytes, kind] : cases) {
    auto recognised = recogniseFile(bytesOf(bytes));
    if (kind) {
      ASSERT_TRUE(recognised) << bytes;
      EXPECT_EQ(*recognised, *kind) << bytes;
    } else {
      EXPECT_EQ(recognised.error(), "invalid updater binary format") << bytes;
    }
  }
}

// Both command lines are built from the same mode and arguments, but in a different order. For an
// executable the program's own arguments follow /ARGS and the configured ones come last; for a
// package the configured ones stand before AUTOLAUNCHAPP and the program's own go into
// LAUNCHAPPARGS. The configured arguments are inserted as they are: /LOG stays bare, although
// quoteForExecutable would put quotes round an argument that starts with a slash. In the last
// package line, the five closing quotes are four for the empty argument and one that ends the
// property.
TEST(InstallerArgs, ForEveryModeAndBothKinds) {
  const struct {
    InstallMode mode;
    std::vector<std::string> installerArgs;
    std::vector<std::string> currentArgs;
    std::string executable;
    std::string package;
  } cases[] = {
      {InstallMode::passive, {}, {}, "/P /R /UPDATE /ARGS",
       R"(/i "C:\u\nubo.msi" /passive /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS="")"},
      {InstallMode::quiet, {}, {}, "/S /R /UPDATE /ARGS",
       R"(/i "C:\u\nubo.msi" /quiet /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS="")"},
      {InstallMode::basicUi, {}, {}, "/UPDATE /ARGS",
       R"(/i "C:\u\nubo.msi" /qb+ /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS="")"},
      {InstallMode::passive, {}, {"--flag=a b"}, R"(/P /R /UPDATE /ARGS "--flag=a b")",
       R"(/i "C:\u\nubo.msi" /passive /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS="--flag=""a b""")"},
      {InstallMode::passive, {"/D=C:\\Nubo", "/LOG"}, {"plain", ""}, R"(/P /R /UPDATE /ARGS plain "" /D=C:\Nubo /LOG)",
       R"(/i "C:\u\nubo.msi" /passive /promptrestart /D=C:\Nubo /LOG AUTOLAUNCHAPP=True LAUNCHAPPARGS="plain """"")"},
  };
  for (const auto& c : cases) {
    WindowsConfig windows{c.mode, c.installerArgs};
    EXPECT_EQ(joinArgs(executableInstallerArgs(windows, c.currentArgs)), c.executable);
    EXPECT_EQ(joinArgs(packageInstallerArgs(windows, R"(C:\u\nubo.msi)", c.currentArgs)), c.package);
  }
}

TEST(InstallerArgs, QuotingForAnExecutableInstaller) {
  const std::pair<std::string, std::string> cases[] = {
      {"", R"("")"},
      {"plain", "plain"},
      {"a b", R"("a b")"},
      {"a\tb", "\"a\tb\""},
      {"/x", R"("/x")"},
      {R"(a"b)", R"(a\"b)"},
      {R"(a\"b)", R"(a\\\"b)"},
      {R"(a\b)", R"(a\b)"},
      {R"(a b\)", R"("a b\\")"},
      {R"(a\\)", R"(a\\)"},
  };
  for (const auto& [argument, quoted] : cases) {
    EXPECT_EQ(quoteForExecutable(argument), quoted) << argument;
    // The installer reads back exactly what was quoted.
    EXPECT_EQ(splitWindowsCommandLine("/ARGS " + quoted), (std::vector<std::string>{"/ARGS", argument})) << argument;
  }
}

// The result sits inside the quoted LAUNCHAPPARGS value, so a quote is written as two. That turns
// a"b into ""a""""b"": two quotes at either end and four for the one inside. With a leading dash,
// only the part after the first equals sign is wrapped, so -x=1=2 3 keeps -x= outside; x=a b has
// no dash and is wrapped whole.
TEST(InstallerArgs, EscapingForAPackage) {
  const std::pair<std::string, std::string> cases[] = {
      {"", R"("""")"},
      {"plain", "plain"},
      {"a/b", "a/b"},
      {"a b", R"(""a b"")"},
      {R"(a"b)", R"(""a""""b"")"},
      {"--flag=a b", R"(--flag=""a b"")"},
      {"-x=1=2 3", R"(-x=""1=2 3"")"},
      {"x=a b", R"(""x=a b"")"},
  };
  for (const auto& [argument, escaped] : cases) EXPECT_EQ(escapeForPackage(argument), escaped) << argument;
}

// Without a system root the bare name is returned, which leaves finding the program to whoever
// starts it.
TEST(InstallerArgs, PackageProgramLivesUnderSystemRoot) {
  EXPECT_EQ(packageInstallerProgram(R"(C:\Windows)"), R"(C:\Windows\System32\msiexec.exe)");
  EXPECT_EQ(packageInstallerProgram(std::nullopt), "msiexec.exe");
}

// Backslashes count only before a quote: \\server keeps both of its own. Two before a quote give
// one backslash and the quote opens or closes a quoted part; three give one backslash and a
// literal quote. Inside quotes a doubled quote stands for one, and quotes in the middle of a word
// do not split it, so a"b c"d is the single argument ab cd.
TEST(CommandLine, SplitsAsAWindowsProgramDoes) {
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"", {}},
      {"  a   b\tc ", {"a", "b", "c"}},
      {R"("a b" c)", {"a b", "c"}},
      {R"(a"b c"d)", {"ab cd"}},
      {R"(\\server\share)", {R"(\\server\share)"}},
      {R"(a\\"b c")", {R"(a\b c)"}},
      {R"(a\\\"b)", {R"(a\"b)"}},
      {R"("say ""hi""")", {R"(say "hi")"}},
      {R"("")", {""}},
  };
  for (const auto& [line, args] : cases) EXPECT_EQ(splitWindowsCommandLine(line), args) << line;
}

// An empty installer kind drops the longer key altogether rather than leaving one that ends in a
// dash.
TEST(Platform, KeysWithAndWithoutAnInstallerKind) {
  EXPECT_EQ(platformKeys({"windows", "x86_64", "nsis"}), (std::vector<std::string>{"windows-x86_64-nsis", "windows-x86_64"}));
  EXPECT_EQ(platformKeys({"linux", "aarch64", ""}), std::vector<std::string>{"linux-aarch64"});
  EXPECT_EQ(buildPlatform().target, "linux");
}

// Working files of an installation, written under a temporary folder of the test.
class PrepareInstallation : public ::testing::Test {
 protected:
  // Uses the default Windows configuration and no program arguments; the /P and /passive expected
  // below show that the default mode is passive.
  std::expected<Installation, std::string> prepare(const std::string& file) {
    return prepareInstallation(config.productName, {}, "0.5.0", bytesOf(file), {}, temp.path());
  }

  // The listing comes in no particular order, so callers either expect a single folder or treat
  // them alike.
  std::vector<std::filesystem::path> workingFolders() const {
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::directory_iterator(temp.path())) folders.push_back(entry.path());
    return folders;
  }

  UpdaterConfig config;
  TempFolder temp;
  // Zips are built here and not in temp, because workingFolders() takes whatever lies in temp for
  // a working folder.
  TempFolder scratch;
};

TEST_F(PrepareInstallation, ExecutableIsWrittenUnderItsInstallerName) {
  auto installation = prepare("MZ fake installer");
  ASSERT_TRUE(installation) << installation.error();
  auto folders = workingFolders();
  ASSERT_EQ(folders.size(), 1u);
  // The six characters at the end differ from run to run, so the name is matched by pattern.
  EXPECT_TRUE(std::regex_match(folders[0].filename().string(), std::regex("nubo-0\\.5\\.0-updater-[A-Za-z0-9]{6}")))
      << folders[0];
  // The folder must be open to its owner alone, mode 0700, since a program is started from it.
  EXPECT_EQ(std::filesystem::status(folders[0]).permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_all);
  EXPECT_EQ(installation->program, (folders[0] / "nubo-0.5.0-installer.exe").string());
  EXPECT_EQ(readFile(installation->program), "MZ fake installer");
  EXPECT_EQ(installation->arguments, "/P /R /UPDATE /ARGS");
}

TEST_F(PrepareInstallation, PackageIsHandedToTheWindowsInstaller) {
  ::unsetenv("SYSTEMROOT");
  // The length is given explicitly: 8 marker bytes and the 8 of " package".
  std::string package("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 package", 16);
  auto installation = prepare(package);
  ASSERT_TRUE(installation) << installation.error();
  std::filesystem::path written = workingFolders()[0] / "nubo-0.5.0-installer.msi";
  EXPECT_EQ(readFile(written), package);
  // With SYSTEMROOT unset the program is the bare name; otherwise it would be a path under
  // System32 and this comparison would fail.
  EXPECT_EQ(installation->program, "msiexec.exe");
  EXPECT_EQ(installation->arguments,
            "/i \"" + written.string() + "\" /passive /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS=\"\"");
}

TEST_F(PrepareInstallation, ZipTakesTheFirstTopLevelInstallerTheListingGives) {
  auto installation = prepare(makeZip({{"docs/readme.txt", "read me"}, {"b-setup.msi", "msi"}, {"a-setup.exe", "exe"}},
                                      scratch.path()));
  ASSERT_TRUE(installation) << installation.error();
  std::filesystem::path folder = workingFolders()[0];
  EXPECT_EQ(readFile(folder / "docs/readme.txt"), "read me");
  // Which installer comes first is up to the file system, so the test lists the folder itself and
  // accepts the .exe or the .msi accordingly. Sorting the names here would make the test expect
  // something else than the code does.
  std::filesystem::path first;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".exe" || entry.path().extension() == ".msi") {
      first = entry.path();
      break;
    }
  }
  if (first.extension() == ".exe") {
    EXPECT_EQ(installation->program, first.string());
    EXPECT_EQ(installation->arguments, "/P /R /UPDATE /ARGS");
    // The program is started directly, so the unpacked file needs its execute bit.
    EXPECT_NE(std::filesystem::status(first).permissions() & std::filesystem::perms::owner_exec,
              std::filesystem::perms::none);
  } else {
    EXPECT_EQ(installation->program, "msiexec.exe");
    EXPECT_NE(installation->arguments.find(first.string()), std::string::npos);
  }
}

// Neither entry qualifies: the .exe is not at the top level, and the top-level file has another
// extension.
TEST_F(PrepareInstallation, ZipWithItsInstallerOnlyInASubfolder) {
  auto installation = prepare(makeZip({{"bin/setup.exe", "MZ"}, {"setup.txt", "no"}}, scratch.path()));
  ASSERT_FALSE(installation);
  EXPECT_EQ(installation.error(), "binary for the current target not found in the archive");
}

TEST_F(PrepareInstallation, ZipEntriesThatWouldLeaveTheFolderAreRefusedBeforeAnythingIsWritten) {
  // The ways out are a parent folder, a detour through a subfolder, a backslash path, an absolute
  // path and a link. The harmless setup.exe stands first each time, so unpacking that checked
  // entry by entry would already have written it before meeting the bad one.
  const std::vector<ZipEntry> cases[] = {
      {{"setup.exe", "MZ"}, {"../escaped.txt", "out"}},
      {{"setup.exe", "MZ"}, {"sub/../../escaped.txt", "out"}},
      {{"setup.exe", "MZ"}, {"..\\escaped.txt", "out"}},
      {{"setup.exe", "MZ"}, {"/tmp/escaped.txt", "out"}},
      {{"setup.exe", "MZ"}, {"link", "/etc", true}},
  };
  for (const auto& entries : cases) {
    auto installation = prepare(makeZip(entries, scratch.path()));
    ASSERT_FALSE(installation) << entries[1].name;
    EXPECT_NE(installation.error().find("would leave the update's working folder"), std::string::npos)
        << installation.error();
  }
  // Working folders lie directly in temp, so one step up from them lands here; the next line looks
  // one level higher still.
  EXPECT_FALSE(std::filesystem::exists(temp.path() / "escaped.txt"));
  EXPECT_FALSE(std::filesystem::exists(temp.path().parent_path() / "escaped.txt"));
  // The working folder itself may exist by the time of the refusal, but it must hold nothing.
  for (const auto& folder : workingFolders()) EXPECT_TRUE(std::filesystem::is_empty(folder)) << folder;
}

TEST_F(PrepareInstallation, DamagedZipGivesTheArchiveReadersMessage) {
  // The first four bytes pass as a zip, so the failure comes from the archive reader. Its wording
  // belongs to the library, hence the check that there is a message at all.
  auto installation = prepare(std::string("PK\x03\x04 truncated", 14));
  ASSERT_FALSE(installation);
  EXPECT_FALSE(installation.error().empty());
  EXPECT_EQ(prepare("ELF").error(), "invalid updater binary format");
}

// The installer gets its arguments as a Windows program would, and runs on after we are gone.
TEST(Launcher, StartsTheProgramDetachedWithItsArgumentsSplit) {
  TempFolder temp;
  std::filesystem::path out = temp.path() / "args.txt";
  // The script writes to a .part file and renames it, so the file being waited for appears
  // complete or not at all.
  auto script = temp.write("installer.exe", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + out.string() + ".part'\nmv '" +
                                                out.string() + ".part' '" + out.string() + "'\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  startDetached(script.string(),
                splitWindowsCommandLine(joinArgs(executableInstallerArgs({}, {"--flag=a b", R"(say "hi")", ""}))));

  // The detached program is not waited for by the launcher, so the test polls for its output: 500
  // times 10 ms, about five seconds at most.
  for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The blank line at the end is the empty argument, which has to survive both quoting and
  // splitting.
  EXPECT_EQ(readFile(out), "/P\n/R\n/UPDATE\n/ARGS\n--flag=a b\nsay \"hi\"\n\n");
}

// The whole path as the UI drives it: check, download, then install in a child process that
// must start the installer and end with exit code 0.
class InstallEndToEnd : public testing::UpdateFixture {};

TEST_F(InstallEndToEnd, DownloadedInstallerIsStartedAndTheProgramEndsWithZero) {
  std::filesystem::path out = temp.path() / "installer-args.txt";
  std::string script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + out.string() + ".part'\nmv '" + out.string() + ".part' '" +
                       out.string() + "'\n";
  std::string zip = makeZip({{"setup.exe", script}}, temp.path());
  publish("/nubo-0.5.0-setup.zip", zip, signatureText(zip, key));

  // The callback ends the process at once with status 0, skipping the cleanup that the forked copy
  // of the test program would otherwise run.
  Updater updater(config(), [](const auto&) { std::_Exit(0); },
                  std::make_unique<WindowsInstaller>(config().productName, WindowsConfig{}, startDetached,
                                                     std::vector<std::string>{}));
  bridge::Router router;
  registerUpdater(router, updater);
  bridge::EmitEvent emit = [](std::string_view, Json) {};
  auto call = [&](const char* operation, const Json& args) { return router.find("updater", operation)->handler({args, emit}); };
  auto found = call("check", nullptr);
  ASSERT_TRUE(found && found->is_object()) << (found ? found->dump() : found.error().text);
  auto downloaded = call("download", {{"rid", (*found)["rid"]}, {"onEvent", "progress"}});
  ASSERT_TRUE(downloaded) << downloaded.error().text;

  std::filesystem::path workRoot = temp.path() / "tmp";
  std::filesystem::create_directory(workRoot);
  // Forking after the download gives the child a copy of the updater's memory, so rid and fileRid
  // are still valid there. The parent stays alive to judge the outcome.
  pid_t child = fork();
  if (child == 0) {
    ::setenv("TMPDIR", workRoot.c_str(), 1);
    auto installed = call("install", {{"rid", (*found)["rid"]}, {"fileRid", (*downloaded)["fileRid"]}});
    // Status 3 means the operation returned success, 4 that it returned an error; either differs
    // from the 0 the parent expects.
    std::_Exit(installed ? 3 : 4);  // never reached when the installation ends the process
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  // The child may be gone before the installer it started has written its arguments, so its end
  // does not mean the file is there.
  for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(readFile(out), "/P\n/R\n/UPDATE\n/ARGS\n");
}

}  // namespace
}  // namespace nubo::update
