/*
 * Saves, loads and forgets secrets through the real Secret Service, then searches the keyring's
 * files for a secret's plain text. The cases share one daemon and one folder, held in static
 * members from suite setup to teardown, so secrets saved by one case are still there for the next.
 * Each case therefore uses account names that do not clash with another's.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "keyring_daemon.h"
#include "sync/secrets/secret_store.h"
#include "testing/temp_folder.h"

namespace nubo::sync::secrets {
namespace {

namespace fs = std::filesystem;

// The suite's own keyring (see KeyringDaemon): one daemon for every case.
class SecretStoreTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    temp_ = new nubo::testing::TempFolder();
    daemon_ = new testing::KeyringDaemon(temp_->path());
  }

  // The daemon is stopped before its folder goes, since it keeps its keyrings in there.
  static void TearDownTestSuite() {
    delete daemon_;
    delete temp_;
  }

  // A fatal failure in SetUp keeps the case's body from running, so a missing daemon gives this
  // message and not a row of failed saves.
  void SetUp() override { ASSERT_TRUE(testing::KeyringDaemon::running()) << "gnome-keyring-daemon did not come up (run inside dbus-run-session)"; }

  // Whether `text` appears in any file the keyring wrote.
  static bool inAnyFile(const std::string& text) {
    // The daemon's runtime directory is this same folder, so it may hold sockets; only regular
    // files are read.
    for (const auto& entry : fs::recursive_directory_iterator(temp_->path())) {
      if (entry.is_regular_file() && nubo::testing::readFile(entry.path()).find(text) != std::string::npos) return true;
    }
    return false;
  }

  static inline nubo::testing::TempFolder* temp_ = nullptr;
  static inline testing::KeyringDaemon* daemon_ = nullptr;
};

TEST_F(SecretStoreTest, KeepsEachSecretApartByKindAndAccountAndForgetsIt) {
  // The account is one string, address and user name together, and the same string is used under
  // both kinds to show that the kind keeps them apart.
  const std::string server = "https://dav.example/remote.php/dav/files/aiko/ aiko";
  ASSERT_TRUE(saveSecret(SecretKind::WebDavPassword, server, "webdav-Pässword-1"));
  ASSERT_TRUE(saveSecret(SecretKind::Passphrase, server, "朝のコーヒーと静かな机"));
  ASSERT_TRUE(saveSecret(SecretKind::WebDavPassword, "https://other.example/ ken", "other-password"));
  // Saving again replaces, it does not add a second one.
  ASSERT_TRUE(saveSecret(SecretKind::WebDavPassword, server, "webdav-Pässword-2"));

  // value() throws if the call failed, so an error cannot be mistaken for "no such secret", which
  // is a successful nullopt.
  EXPECT_EQ(loadSecret(SecretKind::WebDavPassword, server).value(), "webdav-Pässword-2");
  EXPECT_EQ(loadSecret(SecretKind::Passphrase, server).value(), "朝のコーヒーと静かな机");
  EXPECT_EQ(loadSecret(SecretKind::WebDavPassword, "https://other.example/ ken").value(), "other-password");
  EXPECT_EQ(loadSecret(SecretKind::Passphrase, "https://other.example/ ken").value(), std::nullopt);

  ASSERT_TRUE(forgetSecret(SecretKind::WebDavPassword, server));
  EXPECT_EQ(loadSecret(SecretKind::WebDavPassword, server).value(), std::nullopt);
  EXPECT_EQ(loadSecret(SecretKind::Passphrase, server).value(), "朝のコーヒーと静かな机");
  EXPECT_TRUE(forgetSecret(SecretKind::WebDavPassword, server));  // nothing left to forget: fine
}

TEST_F(SecretStoreTest, SecretsReachDiskOnlyEncrypted) {
  ASSERT_TRUE(saveSecret(SecretKind::Passphrase, "/home/aiko/Sync", "a-very-recognisable-passphrase"));
  // Give the daemon a moment to write its keyring file.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Shows that the keyring was kept under this folder; otherwise the search below could succeed
  // just by looking in the wrong place.
  EXPECT_TRUE(fs::exists(temp_->path() / "data/keyrings"));
  EXPECT_FALSE(inAnyFile("a-very-recognisable-passphrase"));
}

}  // namespace
}  // namespace nubo::sync::secrets
