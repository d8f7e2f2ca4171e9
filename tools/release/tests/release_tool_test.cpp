/*
 * Runs the tool named by NUBO_RELEASE_TOOL and the minisign program as child processes, and checks
 * that minisign accepts the tool's signatures and keys and that the tool accepts a key from
 * minisign. The fixture holds a temporary folder and a keygen helper; the tests sign files there
 * and verify the result with minisign or with the updater's own code. The minisign program must be
 * on the PATH.
 */
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include "signature/base64.h"
#include "signature/verify.h"
#include "testing/temp_folder.h"
#include "update/manifest.h"

namespace nubo::release {
namespace {

using nubo::testing::readFile;
using nubo::testing::TempFolder;

struct ToolRun {
  int status;
  std::string output;
};

// Joins stderr to stdout, since the tests search the output for error messages, and reads to the
// end before pclose collects the status. A child that did not exit normally gives -1, which no
// exit code equals.
ToolRun run(const std::string& command) {
  std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  std::string output;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::string tool(const std::string& arguments) { return std::string(NUBO_RELEASE_TOOL) + " " + arguments; }

// The last line the tool printed: the public key text after keygen.
std::string lastLine(const std::string& output) {
  // Both edges rely on npos + 1 being 0: output of nothing but newlines becomes empty, and a
  // single line comes back whole.
  std::string trimmed = output.substr(0, output.find_last_not_of('\n') + 1);
  return trimmed.substr(trimmed.rfind('\n') + 1);
}

class ReleaseTool : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (temp.path() / name).string(); }

  // keygen, answering the printed public key text.
  std::string keygen(const std::string& extra = "") {
    ToolRun made = run(tool("keygen --secret-key " + path("release.key") + " --public-key " + path("release.pub") + extra));
    // EXPECT rather than ASSERT, because googletest's ASSERT macros need a function that returns
    // void.
    EXPECT_EQ(made.status, 0) << made.output;
    return lastLine(made.output);
  }

  TempFolder temp;
};

TEST_F(ReleaseTool, KeyPairSignaturesVerifyWithMinisign) {
  std::string publicKeyText = keygen();
  // Base64 turns 3 bytes into 4 characters, so 152 characters stand for a public key file of 112
  // to 114 bytes.
  EXPECT_EQ(publicKeyText.size(), 152u);
  EXPECT_EQ(signature::asText(*signature::decodeBase64(publicKeyText)), readFile(path("release.pub")));
  struct stat info{};
  ASSERT_EQ(::stat(path("release.key").c_str(), &info), 0);
  // The mask drops the file type bits; what is left must be read and write for the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  temp.write("nubo-0.5.0-setup.exe", std::string(200'000, 'z'));
  ToolRun signed_ = run(tool("sign --secret-key " + path("release.key") + " --version 0.5.0 " + path("nubo-0.5.0-setup.exe")));
  ASSERT_EQ(signed_.status, 0) << signed_.output;
  // Without -x, minisign looks for the signature at the file's path plus .minisig, which is where
  // sign puts it.
  ToolRun verified = run("minisign -Vm " + path("nubo-0.5.0-setup.exe") + " -p " + path("release.pub"));
  EXPECT_EQ(verified.status, 0) << verified.output;
  EXPECT_NE(verified.output.find("file:nubo-0.5.0-setup.exe"), std::string::npos) << verified.output;
  EXPECT_NE(verified.output.find("version:0.5.0"), std::string::npos) << verified.output;

  // An existing key is never replaced.
  ToolRun again = run(tool("keygen --secret-key " + path("release.key") + " --public-key " + path("other.pub")));
  // The secret key path is the one from the first keygen, while other.pub is a new name.
  EXPECT_NE(again.status, 0);
  EXPECT_EQ(readFile(path("release.pub")), signature::asText(*signature::decodeBase64(publicKeyText)));
}

TEST_F(ReleaseTool, PasswordEncryptsTheSecretKeyAsMinisignReadsIt) {
  // The file ends with a newline, as does the printf input given to minisign below; both must come
  // to the same password for that step to pass.
  temp.write("password", "correct horse\n");
  temp.write("wrong", "battery staple\n");
  keygen(" --password-file " + path("password"));
  EXPECT_NE(readFile(path("release.key")).find("encrypted"), std::string::npos);
  temp.write("setup.exe", "MZ installer");

  ToolRun withoutPassword = run(tool("sign --secret-key " + path("release.key") + " --version 0.5.0 " + path("setup.exe")));
  EXPECT_NE(withoutPassword.status, 0);
  EXPECT_NE(withoutPassword.output.find("encrypted"), std::string::npos) << withoutPassword.output;
  ToolRun wrong = run(tool("sign --secret-key " + path("release.key") + " --password-file " + path("wrong") +
                       " --version 0.5.0 " + path("setup.exe")));
  // A wrong password still yields a stream, and the XOR then leaves a checksum that does not
  // match; that mismatch is what the message reports.
  EXPECT_NE(wrong.status, 0);
  EXPECT_NE(wrong.output.find("wrong password"), std::string::npos) << wrong.output;

  ToolRun signed_ = run(tool("sign --secret-key " + path("release.key") + " --password-file " + path("password") +
                         " --version 0.5.0 " + path("setup.exe")));
  ASSERT_EQ(signed_.status, 0) << signed_.output;
  EXPECT_EQ(run("minisign -Vm " + path("setup.exe") + " -p " + path("release.pub")).status, 0);

  // minisign itself decrypts the key with the same password.
  ToolRun byMinisign = run("printf 'correct horse\\n' | minisign -S -s " + path("release.key") + " -m " + path("setup.exe") +
                       " -x " + path("by-minisign.sig"));
  ASSERT_EQ(byMinisign.status, 0) << byMinisign.output;
  // The -x file keeps minisign's signature apart from the one the tool left at setup.exe.minisig,
  // so this verifies the right one.
  EXPECT_EQ(run("minisign -Vm " + path("setup.exe") + " -p " + path("release.pub") + " -x " + path("by-minisign.sig")).status, 0);
}

TEST_F(ReleaseTool, SignsWithAKeyMadeByMinisign) {
  // -W makes a key without a password. Its checksum is left zero, so this covers the reader's path
  // that skips the comparison and relies on the public key derived from the seed.
  ASSERT_EQ(run("minisign -G -W -p " + path("m.pub") + " -s " + path("m.key")).status, 0);
  temp.write("setup.exe", "MZ installer");
  ToolRun signed_ = run(tool("sign --secret-key " + path("m.key") + " --version 1.0.0 " + path("setup.exe")));
  ASSERT_EQ(signed_.status, 0) << signed_.output;
  EXPECT_EQ(run("minisign -Vm " + path("setup.exe") + " -p " + path("m.pub")).status, 0);
}

TEST_F(ReleaseTool, ManifestIsWhatTheUpdaterReadsAndItsSignaturesVerify) {
  std::string publicKeyText = keygen();
  std::string installer = "MZ the new version";
  temp.write("nubo-0.5.0-setup.exe", installer);
  // A Linux package, as the package build publishes it beside the Windows installer.
  std::string package = "!<arch>\ndebian-binary   0           0     0     100644  4         `\n2.0\n";
  temp.write("nubo_0.5.0_amd64.deb", package);
  temp.write("notes.md", "## 新機能\n\n- もっと速く\n");
  // One run signs both files, so both signatures come from the same key and carry the same
  // timestamp.
  ASSERT_EQ(run(tool("sign --secret-key " + path("release.key") + " --version 0.5.0 " + path("nubo-0.5.0-setup.exe") + " " +
                     path("nubo_0.5.0_amd64.deb")))
                .status,
            0);
  ToolRun written = run(tool("manifest --version 0.5.0 --notes " + path("notes.md") +
                         " --base-url https://releases.example.org/nubo/0.5.0 --pub-date 2026-09-23T10:00:00Z --output " +
                         path("latest.json") + " windows-x86_64=" + path("nubo-0.5.0-setup.exe") +
                         " linux-x86_64-deb=" + path("nubo_0.5.0_amd64.deb")));
  ASSERT_EQ(written.status, 0) << written.output;

  auto manifest = update::readManifest(nlohmann::ordered_json::parse(readFile(path("latest.json"))));
  ASSERT_TRUE(manifest) << manifest.error();
  EXPECT_EQ(manifest->version.text(), "0.5.0");
  EXPECT_EQ(manifest->notes, "## 新機能\n\n- もっと速く\n");
  const update::Download& download = manifest->platforms.at("windows-x86_64");
  // The base URL was given without a final slash, so this also checks that one is put in before
  // the file name.
  EXPECT_EQ(download.url, "https://releases.example.org/nubo/0.5.0/nubo-0.5.0-setup.exe");
  auto verified = signature::verifyBase64(signature::asBytes(installer), publicKeyText, download.signature);
  EXPECT_TRUE(verified) << verified.error();
  const update::Download& debian = manifest->platforms.at("linux-x86_64-deb");
  EXPECT_EQ(debian.url, "https://releases.example.org/nubo/0.5.0/nubo_0.5.0_amd64.deb");
  auto packageVerified = signature::verifyBase64(signature::asBytes(package), publicKeyText, debian.signature);
  EXPECT_TRUE(packageVerified) << packageVerified.error();

  // notes.md was never signed, so the command stops at the missing notes.md.minisig.
  ToolRun unsigned_ = run(tool("manifest --version 0.5.0 --notes " + path("notes.md") + " --base-url https://r.example --output " +
                           path("x.json") + " windows-x86_64=" + path("notes.md")));
  EXPECT_NE(unsigned_.status, 0);
  // The installer does have its signature, so the version is what gets refused.
  ToolRun badVersion = run(tool("manifest --version five --notes " + path("notes.md") + " --base-url https://r.example --output " +
                            path("x.json") + " windows-x86_64=" + path("nubo-0.5.0-setup.exe")));
  EXPECT_NE(badVersion.status, 0);
  // Both runs must fail before the output is written, so the file may not exist at all.
  EXPECT_FALSE(std::filesystem::exists(path("x.json")));
}

}  // namespace
}  // namespace nubo::release
