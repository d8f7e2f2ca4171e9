/*
 * Tests both Linux ways to install an update: handing a Debian package to PackageKit, and
 * replacing the running program's own file. The inputs are real files, so the machine needs
 * dpkg-deb, ar, /bin/true and /bin/false. Files are first told apart by their bytes, then programs
 * are checked as ELF for this machine, and only then may anything be replaced. Tests that drop
 * rights or get killed do so in a forked child, which reports through its exit status. The package
 * installer is given a callback in place of the real transaction, so no package gets installed.
 */
#include <csignal>
#include <cstdlib>
#include <fmt/format.h>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/temp_folder.h"
#include "update/install/file_kind.h"
#include "update/install/linux/elf_check.h"
#include "update/install/linux/package_kit_installer.h"
#include "update/install/linux/package_kit_transaction.h"
#include "update/install/linux/self_replacing_installer.h"
#include "update/install/platform_installer.h"

namespace nubo::update::linux_install {
namespace {

using nubo::testing::readFile;
using nubo::testing::TempFolder;

signature::ByteView bytesOf(const std::string& text) { return signature::asBytes(text); }

// A failed ASSERT leaves only this function; the caller carries on, though the test is already
// marked as failed.
void run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// A real package as the Debian tools build it, and an `ar` archive that is not one.
class PackageFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    temp.write("tree/DEBIAN/control",
               "Package: nubo-kind-test\nVersion: 1.0\nArchitecture: all\nMaintainer: t <t@example.org>\nDescription: t\n");
    temp.write("tree/usr/share/doc/nubo-kind-test/readme", std::string(4096, 'x'));
    temp.write("notes.txt", "not a package\n");
    // With --root-owner-group the packed files belong to root whoever runs the test, so building
    // needs no root rights. The second command makes an ar archive that has the same outer format
    // but none of a package's members.
    run(fmt::format("dpkg-deb --root-owner-group --build {0}/tree {0}/real.deb >/dev/null && cd {0} && ar rc plain.a notes.txt",
                    temp.path().string()));
    deb = readFile(temp.path() / "real.deb");
    plainAr = readFile(temp.path() / "plain.a");
  }
  TempFolder temp;
  std::string deb, plainAr;
};

TEST_F(PackageFiles, DebianPackagesAreToldFromOtherArchivesAndFromPackagesCutShort) {
  // An ar archive is 8 bytes of magic followed by members, each with a 60-byte header whose last
  // two bytes are an end mark. So 8 + 30 cuts through the first header, and the "xx" at 8 + 58
  // overwrites its end mark. Cutting where "data.tar" is found removes that member together with
  // its header, which leaves a well-formed archive that lacks a part.
  const struct {
    const char* name;
    std::string bytes;
    std::string outcome;  // "deb", or the start of the reason it is refused
  } cases[] = {
      {"a package", deb, "deb"},
      {"an ar archive of something else", plainAr, "the ar archive is not a Debian package"},
      {"a package without its data member", deb.substr(0, deb.find("data.tar")), "the ar archive is not a Debian package"},
      {"a package cut inside its data", deb.substr(0, deb.size() - 100), "the package is cut short inside the member data.tar"},
      {"a package cut inside a member header", deb.substr(0, 8 + 30), "the package is cut short inside a member header"},
      {"a package whose header lost its end mark", deb.substr(0, 8 + 58) + "xx" + deb.substr(8 + 60), "the package has a damaged member header"},
      {"only the ar magic", "!<arch>\n", "the ar archive is not a Debian package"},
  };
  for (const auto& c : cases) {
    auto kind = recogniseFile(bytesOf(c.bytes));
    if (c.outcome == "deb") {
      ASSERT_TRUE(kind) << c.name << ": " << kind.error();
      EXPECT_EQ(*kind, FileKind::debianPackage) << c.name;
    } else {
      ASSERT_FALSE(kind) << c.name;
      // Only the beginning is compared: the data member's name goes on with a compression suffix
      // that depends on the packaging tool.
      EXPECT_TRUE(kind.error().starts_with(c.outcome)) << c.name << ": " << kind.error();
    }
  }
}

// The installer kind counts before the target: nsis and msi lead to the Windows path even on
// Linux. An appimage is replaced in the same way as a program without an installer kind.
TEST(InstallPath, ChosenByTargetAndInstallerKind) {
  const std::pair<Platform, InstallPath> cases[] = {
      {{"linux", "x86_64", "deb"}, InstallPath::packageKit},
      {{"linux", "x86_64", ""}, InstallPath::selfReplacing},
      {{"linux", "aarch64", "appimage"}, InstallPath::selfReplacing},
      {{"linux", "x86_64", "nsis"}, InstallPath::windows},
      {{"linux", "x86_64", "msi"}, InstallPath::windows},
      {{"windows", "x86_64", ""}, InstallPath::windows},
      {{"windows", "x86_64", "nsis"}, InstallPath::windows},
  };
  for (const auto& [platform, path] : cases) {
    EXPECT_EQ(installPathFor(platform), path) << platform.target << "-" << platform.arch << "-" << platform.installerKind;
  }
}

// The test's own executable is a complete program of this machine; altered copies of it are not.
TEST(ElfCheck, OnlyAWholeProgramOfThisMachinePasses) {
  const std::string self = readFile("/proc/self/exe");
  // Overwrites bytes in a copy without changing its length, so a patched case cannot fail for
  // being cut short. In an ELF header byte 4 is the word size, bytes 16 and 17 the file type, and
  // 18 and 19 the processor. Values with a zero byte need the explicit length of 2, or the string
  // would end early.
  auto patched = [&](std::size_t offset, std::string bytes) { return std::string(self).replace(offset, bytes.size(), bytes); };
  const std::pair<std::string, std::string> cases[] = {
      {self, ""},
      {self.substr(0, self.size() - 1), "the update's program is cut short"},
      {self.substr(0, 40), "the update is not a complete ELF program"},
      {patched(18, std::string("\x28\x00", 2)), "the update is a program for another kind of processor"},  // ARM
      {patched(4, "\x01"), "the update is a program for another kind of processor"},                        // 32-bit
      {patched(16, std::string("\x01\x00", 2)), "the update is an ELF file but not a program"},             // object file
      {"#!/bin/sh\necho hi\n", "the update is not a complete ELF program"},
  };
  for (const auto& [bytes, reason] : cases) {
    // This check looks at ELF alone, so a script is called an incomplete program here; the
    // installer below turns it away earlier, as an unknown format.
    auto checked = checkRunnableElf(bytesOf(bytes));
    if (reason.empty()) {
      EXPECT_TRUE(checked) << checked.error();
    } else {
      ASSERT_FALSE(checked) << reason;
      EXPECT_TRUE(checked.error().starts_with(reason)) << checked.error();
    }
  }
}

// A lone program in a folder of the test: a copy of `true`, to be replaced by `false`, so
// running it tells which one is in place.
class SelfReplacing : public ::testing::Test {
 protected:
  // The program gets a folder of its own, so that folderEntries() shows whatever an installation
  // leaves behind next to it.
  void SetUp() override {
    std::filesystem::create_directory(folder());
    std::filesystem::copy_file("/bin/true", program());
  }
  std::filesystem::path folder() const { return temp.path() / "app"; }
  std::filesystem::path program() const { return folder() / "nubo"; }
  // The exit status of the program in place: 0 for the old one, 1 for the new one.
  int runProgram() const { return WEXITSTATUS(std::system(program().c_str())); }
  std::vector<std::string> folderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder())) names.push_back(entry.path().filename());
    return names;
  }
  TempFolder temp;
  const std::string newProgram = readFile("/bin/false");
};

TEST_F(SelfReplacing, ReplacesItsExecutableInOneStepAndRestartsIt) {
  SelfReplacingInstaller installer(program());
  // The temporary folder passed in is the parent of the program's folder, so files put there do
  // not show up in folderEntries().
  auto installed = installer.install("0.5.0", bytesOf(newProgram), temp.path());
  ASSERT_TRUE(installed) << installed.error().text;
  EXPECT_EQ(installed->restartWith, program());
  EXPECT_EQ(runProgram(), 1);
  // The file written for the exchange must be gone, leaving just the program under its old name.
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"nubo"});
}

TEST_F(SelfReplacing, RefusesWhatIsNotAProgramOfThisMachineAndKeepsTheOldOne) {
  SelfReplacingInstaller installer(program());
  // Half a program is still recognised as ELF and fails the completeness check; the other two are
  // refused on their first bytes.
  const std::pair<std::string, std::string> cases[] = {
      {newProgram.substr(0, newProgram.size() / 2), "the update's program is cut short"},
      {"MZ windows", "invalid updater binary format"},
      {"#!/bin/sh\n", "invalid updater binary format"},
  };
  for (const auto& [bytes, reason] : cases) {
    auto installed = installer.install("0.5.0", bytesOf(bytes), temp.path());
    ASSERT_FALSE(installed);
    EXPECT_TRUE(installed.error().text.starts_with(reason)) << installed.error().text;
    EXPECT_EQ(installed.error().reason, InstallFailureReason::other);
  }
  // Exit status 0 comes from the copy of `true`, so the old program is still in place and still
  // runs.
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"nubo"});
}

// Root may write anywhere, so the installation runs as an ordinary user where the test is root.
TEST_F(SelfReplacing, AFolderItMayNotWriteGivesItsOwnReason) {
  // Replacing a file by renaming needs write permission on the folder, not on the file, so the
  // folder is what gets locked.
  ASSERT_EQ(::chmod(folder().c_str(), 0555), 0);
  // The child may run as another user and must be able to pass through this folder to reach the
  // program.
  ASSERT_EQ(::chmod(temp.path().c_str(), 0755), 0);
  pid_t child = fork();
  if (child == 0) {
    // Setting the real, effective and saved ids together leaves no way back to root, which is why
    // this happens in a child. Status 2 tells a failed change of user from a wrong answer by the
    // installer.
    if (geteuid() == 0 && setresuid(65534, 65534, 65534) != 0) std::_Exit(2);
    auto installed = SelfReplacingInstaller(program()).install("0.5.0", bytesOf(newProgram), temp.path());
    // Expectations that fail in the child would not reach the parent's test result, so the verdict
    // is packed into the exit status.
    bool expected = !installed && installed.error().reason == InstallFailureReason::folderNotWritable &&
                    installed.error().text.starts_with("cannot create a file in " + folder().string());
    std::_Exit(expected ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Write permission has to come back before the fixture ends, or an ordinary user could not empty
  // the folder.
  ASSERT_EQ(::chmod(folder().c_str(), 0755), 0);
  EXPECT_EQ(runProgram(), 0);
}

// Killed at any moment, the update leaves the whole old program or the whole new one, never a
// part: a large program keeps the writing going long enough to be hit.
TEST_F(SelfReplacing, KilledAtAnyMomentLeavesAWholeProgram) {
  const std::string oldProgram = readFile(program());
  // Adds 64 MiB of zeros, 67,108,864 bytes. The loader goes by the ELF headers and ignores what
  // follows, so the large program still runs and exits with 1 like `false`.
  const std::string large = newProgram + std::string(64 << 20, '\0');
  // The rounds share one folder. Once a round has completed the exchange, later ones start from
  // the large program, which is why either content is accepted each time.
  for (int delayMs : {0, 1, 3, 10, 30, 100}) {
    pid_t child = fork();
    if (child == 0) {
      auto installed = SelfReplacingInstaller(program()).install("0.5.0", bytesOf(large), temp.path());
      std::_Exit(installed ? 0 : 1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    ::kill(child, SIGKILL);
    int status = 0;
    // The child may have finished before the signal. Until it is waited for its process id is not
    // reused, so the signal cannot hit another process, and the status is deliberately not judged.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string now = readFile(program());
    // Compares the whole content, so a file of the right length with a missing middle would fail
    // too.
    EXPECT_TRUE(now == oldProgram || now == large) << "after " << delayMs << " ms the program has " << now.size() << " bytes";
    int ran = runProgram();
    EXPECT_TRUE(ran == 0 || ran == 1) << "after " << delayMs << " ms the program exits with " << ran;
  }
}

TEST(PackageKitInstaller, HandsTheWrittenPackageOnAndRestartsTheInstalledProgram) {
  TempFolder temp;
  temp.write("tree/DEBIAN/control", "Package: nubo-kit-test\nVersion: 1.0\nArchitecture: all\nMaintainer: t <t@example.org>\nDescription: t\n");
  run(fmt::format("dpkg-deb --root-owner-group --build {0}/tree {0}/real.deb >/dev/null", temp.path().string()));
  const std::string deb = readFile(temp.path() / "real.deb");
  std::filesystem::create_directory(temp.path() / "tmp");

  std::vector<std::string> handedOn;
  InstallFailure answer{InstallFailureReason::notAuthorised, "refused"};
  bool succeed = false;
  // The callback reads the file while the installer is waiting for its answer, which proves the
  // package is completely written before it is handed on. Its result is switched by `succeed`, so
  // one installer goes through a refusal and then a success.
  PackageKitInstaller installer("nubo", "/usr/bin/nubo", [&](const std::filesystem::path& package) -> std::expected<void, InstallFailure> {
    handedOn.push_back(readFile(package) == deb ? package.filename().string() : "other content");
    if (succeed) return {};
    return std::unexpected(answer);
  });

  auto refused = installer.install("0.5.0", bytesOf(deb), temp.path() / "tmp");
  ASSERT_FALSE(refused);
  // The reason given by the callback must come through unchanged, as it is what tells a refused
  // authorisation from other failures.
  EXPECT_EQ(refused.error().reason, InstallFailureReason::notAuthorised);
  succeed = true;
  auto installed = installer.install("0.5.0", bytesOf(deb), temp.path() / "tmp");
  ASSERT_TRUE(installed) << installed.error().text;
  EXPECT_EQ(installed->restartWith, std::filesystem::path("/usr/bin/nubo"));
  // Both attempts hand on a file named after the product and version; a refusal does not stop the
  // next attempt from writing its own.
  EXPECT_EQ(handedOn, (std::vector<std::string>{"nubo-0.5.0.deb", "nubo-0.5.0.deb"}));

  auto zip = installer.install("0.5.0", bytesOf(std::string("PK\x03\x04", 4)), temp.path() / "tmp");
  ASSERT_FALSE(zip);
  EXPECT_EQ(zip.error().text, "invalid updater binary format");
  // Still two: the zip was refused before the callback was reached.
  EXPECT_EQ(handedOn.size(), 2u);
}

// Where no system bus answers at all, the user is told that no package service answers.
TEST(PackageKitTransaction, NoBusMeansNoPackageService) {
  TempFolder temp;
  const char* before = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
  // The text is copied because setenv may invalidate the pointer that getenv returned.
  const std::string kept = before ? before : "";
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + (temp.path() / "no-bus").string()).c_str(), 1);
  // Neither the socket nor the package exists, so the expected reason also shows that the missing
  // bus is what gets reported.
  auto installed = installPackageFile(temp.path() / "nubo.deb");
  // The environment is restored before the first ASSERT, which could otherwise leave the test
  // early and pass the false address on to later ones.
  if (before) ::setenv("DBUS_SYSTEM_BUS_ADDRESS", kept.c_str(), 1);
  else ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error().reason, InstallFailureReason::noPackageService);
  EXPECT_TRUE(installed.error().text.starts_with("no package service answers (system bus)")) << installed.error().text;
}

}  // namespace
}  // namespace nubo::update::linux_install
