#pragma once

#include <filesystem>

#include <sys/types.h>

namespace nubo::sync::testing {

// A real gnome-keyring-daemon on the test's own session bus (the suite runs inside
// dbus-run-session), keeping its keyrings under `folder` and unlocked with a test password. One
// daemon per suite: libsecret keeps its connection to the service for the life of the process.
class KeyringDaemon {
 public:
  explicit KeyringDaemon(const std::filesystem::path& folder);
  ~KeyringDaemon();
  KeyringDaemon(const KeyringDaemon&) = delete;
  KeyringDaemon& operator=(const KeyringDaemon&) = delete;

  // Whether the Secret Service answers on the session bus.
  static bool running();

 private:
  pid_t daemon_ = -1;
};

}  // namespace nubo::sync::testing
