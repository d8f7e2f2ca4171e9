/*
 * Builds the updater's settings from constants compiled into this build, and screens the endpoints
 * before the updater may start.
 */
#include "config.h"

#include <fmt/format.h>

#include "identity/identity.h"
#include "update/build_config.h"
#include "url.h"

namespace nubo::update {

UpdaterConfig::UpdaterConfig()
    : productName(identity::kProgram), currentVersion(identity::kVersion), platform(buildPlatform()) {}

UpdaterConfig productConfig() {
  UpdaterConfig config;
  config.endpoints = {fmt::format("https://{}/releases/latest.json", build::kUpdateHost)};
  config.pubkey = build::kUpdatePubkey;
  return config;
}

std::optional<std::string> startupError(const UpdaterConfig& config) {
  // An empty list passes. An address whose scheme cannot be read counts as insecure, just like one
  // with plain http.
  for (const std::string& endpoint : config.endpoints) {
    if (auto scheme = urlScheme(endpoint); !scheme || *scheme != "https") return std::string(kInsecureEndpoint);
  }
  return std::nullopt;
}

}  // namespace nubo::update
