#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform.h"

namespace nubo::update {

struct UpdaterConfig {
  // Settings.
  std::vector<std::string> endpoints;
  std::string pubkey;

  // Facts of the running build.
  std::string productName;
  std::string currentVersion;
  Platform platform;

  // When set, server certificates are checked against this CA file instead of the system's
  // trust store. Only tests set it; the product trusts the system.
  std::string trustedCaFile;

  UpdaterConfig();
};

inline constexpr std::string_view kInsecureEndpoint =
    "The configured updater endpoint must use a secure protocol like `https`.";

// The settings of this build: the release server's endpoint and its public key.
UpdaterConfig productConfig();

// The start-up check: every endpoint must be https. Answers the error text that keeps the
// updater from starting, if any.
std::optional<std::string> startupError(const UpdaterConfig& config);

}  // namespace nubo::update
