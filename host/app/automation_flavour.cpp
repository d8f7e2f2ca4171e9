#include <cstdlib>
#include <string_view>

#include "host/app/build_flavour.h"
#include "identity/identity.h"

namespace nubo::app {
namespace {

const char* setting(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// The marker the tests look for in the program file, followed by the version and NUL padding
// that leaves room for a longer version.
constexpr std::string_view kVersionMarker = "nubo-e2e-version-slot:";
struct VersionSlot {
  char text[64];
};

constexpr VersionSlot versionSlot() {
  VersionSlot slot{};
  std::string_view version = identity::kVersion;
  static_assert(kVersionMarker.size() + 16 < sizeof slot.text);
  for (std::size_t i = 0; i < kVersionMarker.size(); ++i) slot.text[i] = kVersionMarker[i];
  for (std::size_t i = 0; i < version.size() && kVersionMarker.size() + i + 1 < sizeof slot.text; ++i) {
    slot.text[kVersionMarker.size() + i] = version[i];
  }
  return slot;
}

// Volatile, so every read comes from the program file's bytes and none is folded into code.
[[gnu::used]] volatile const VersionSlot kVersionSlot = versionSlot();

}  // namespace

extern const bool kAllowAutomation = true;

std::string runningVersion() {
  std::string version;
  for (std::size_t i = kVersionMarker.size(); i < sizeof kVersionSlot.text && kVersionSlot.text[i] != '\0'; ++i) {
    version += kVersionSlot.text[i];
  }
  return version;
}

// The end-to-end tests run their own HTTPS release server with a certificate authority and a
// signing key of their own, and install this one program as each kind of build (a Debian
// package, a lone executable, a build with a Windows installer). Each setting left unset keeps
// the build's constant.
update::UpdaterConfig updaterConfig() {
  update::UpdaterConfig config = update::productConfig();
  config.currentVersion = runningVersion();
  if (const char* endpoint = setting("NUBO_TEST_UPDATE_ENDPOINT")) config.endpoints = {endpoint};
  if (const char* pubkey = setting("NUBO_TEST_UPDATE_PUBKEY")) config.pubkey = pubkey;
  if (const char* caFile = setting("NUBO_TEST_UPDATE_CA_FILE")) config.trustedCaFile = caFile;
  if (const char* kind = setting("NUBO_TEST_INSTALLER_KIND")) config.platform.installerKind = kind;
  return config;
}

}  // namespace nubo::app
