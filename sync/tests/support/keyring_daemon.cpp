/*
 * Starts gnome-keyring-daemon as a child process, hands it the unlock password on standard input
 * and waits until its name appears on the session bus. The constructor reports no errors: whatever
 * goes wrong, running() stays false and the caller has to ask it.
 */
#include "keyring_daemon.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed on at the spawn, so the child sees the XDG variables set just before it.
extern char** environ;

namespace nubo::sync::testing {

bool KeyringDaemon::running() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return false;
  // Asks the bus itself who owns the name, which does not start a service as a call to the name
  // could.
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

KeyringDaemon::KeyringDaemon(const std::filesystem::path& folder) {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) return;  // running() then says so
  ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  std::filesystem::create_directories(folder / "data");

  int input[2];
  if (::pipe(input) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  // The child must not keep the writing end, or its standard input would never reach the end.
  posix_spawn_file_actions_addclose(&actions, input[1]);
  char* argv[] = {const_cast<char*>("gnome-keyring-daemon"), const_cast<char*>("--foreground"), const_cast<char*>("--unlock"),
                  const_cast<char*>("--components=secrets"), nullptr};
  const bool spawned = ::posix_spawnp(&daemon_, argv[0], &actions, nullptr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  ::close(input[0]);
  // 21 is the length of the password without a terminating zero. Closing the pipe afterwards marks
  // its end.
  if (spawned) (void)!::write(input[1], "test keyring password", 21);
  ::close(input[1]);
  // After a failed spawn the pid is unspecified, and the destructor must not signal a stranger.
  if (!spawned) daemon_ = -1;
  // Up to 200 waits of 50 ms, about ten seconds.
  for (int attempt = 0; attempt < 200 && !running(); ++attempt) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

KeyringDaemon::~KeyringDaemon() {
  if (daemon_ <= 0) return;
  ::kill(daemon_, SIGTERM);
  ::waitpid(daemon_, nullptr, 0);
}

}  // namespace nubo::sync::testing
