#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "sync/secrets/secret_store.h"
#include "testing/temp_folder.h"

extern char** environ;

namespace nubo::sync::secrets {
namespace {

namespace fs = std::filesystem;

bool secretServiceRuns() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return false;
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                                                g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"),
                                                G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  gboolean owned = false;
  if (reply) {
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
  }
  g_object_unref(bus);
  return owned;
}

// A real gnome-keyring-daemon on this suite's own session bus (ctest runs it inside
// dbus-run-session), keeping its keyrings in a temporary folder and unlocked with a test
// password. One daemon for the suite: libsecret keeps its connection to the service for the
// life of the process.
class SecretStoreTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    temp_ = new nubo::testing::TempFolder();
    startDaemon();
  }

  static void TearDownTestSuite() {
    if (daemon_ > 0) {
      ::kill(daemon_, SIGTERM);
      ::waitpid(daemon_, nullptr, 0);
    }
    delete temp_;
  }

  void SetUp() override { ASSERT_TRUE(secretServiceRuns()) << "gnome-keyring-daemon did not come up"; }

  static void startDaemon() {
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run inside dbus-run-session";
    ::setenv("XDG_DATA_HOME", (temp_->path() / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", temp_->path().c_str(), 1);
    fs::create_directories(temp_->path() / "data");

    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_addclose(&actions, input[1]);
    char* argv[] = {const_cast<char*>("gnome-keyring-daemon"), const_cast<char*>("--foreground"), const_cast<char*>("--unlock"),
                    const_cast<char*>("--components=secrets"), nullptr};
    ASSERT_EQ(::posix_spawnp(&daemon_, argv[0], &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ASSERT_EQ(::write(input[1], "test keyring password", 21), 21);
    ::close(input[1]);
    for (int attempt = 0; attempt < 200 && !secretServiceRuns(); ++attempt) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }

  // Whether `text` appears in any file the keyring wrote.
  static bool inAnyFile(const std::string& text) {
    for (const auto& entry : fs::recursive_directory_iterator(temp_->path())) {
      if (entry.is_regular_file() && nubo::testing::readFile(entry.path()).find(text) != std::string::npos) return true;
    }
    return false;
  }

  static inline nubo::testing::TempFolder* temp_ = nullptr;
  static inline pid_t daemon_ = -1;
};

TEST_F(SecretStoreTest, KeepsEachSecretApartByKindAndAccountAndForgetsIt) {
  const std::string server = "https://dav.example/remote.php/dav/files/aiko/ aiko";
  ASSERT_TRUE(saveSecret(SecretKind::WebDavPassword, server, "webdav-Pässword-1"));
  ASSERT_TRUE(saveSecret(SecretKind::Passphrase, server, "朝のコーヒーと静かな机"));
  ASSERT_TRUE(saveSecret(SecretKind::WebDavPassword, "https://other.example/ ken", "other-password"));
  // Saving again replaces, it does not add a second one.
  ASSERT_TRUE(saveSecret(SecretKind::WebDavPassword, server, "webdav-Pässword-2"));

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
  EXPECT_TRUE(fs::exists(temp_->path() / "data/keyrings"));
  EXPECT_FALSE(inAnyFile("a-very-recognisable-passphrase"));
}

}  // namespace
}  // namespace nubo::sync::secrets
