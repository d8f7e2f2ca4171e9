#include <cstdlib>

#include "host/app/build_flavour.h"

namespace nubo::app {
namespace {

const char* setting(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

}  // namespace

extern const bool kAllowAutomation = true;

// The end-to-end tests run their own HTTPS release server with a certificate authority and a
// signing key of their own. Each setting left unset keeps the build's constant.
update::UpdaterConfig updaterConfig() {
  update::UpdaterConfig config = update::productConfig();
  if (const char* endpoint = setting("NUBO_TEST_UPDATE_ENDPOINT")) config.endpoints = {endpoint};
  if (const char* pubkey = setting("NUBO_TEST_UPDATE_PUBKEY")) config.pubkey = pubkey;
  if (const char* caFile = setting("NUBO_TEST_UPDATE_CA_FILE")) config.trustedCaFile = caFile;
  return config;
}

}  // namespace nubo::app
