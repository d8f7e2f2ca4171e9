#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform.h"

namespace nubo::update {

enum class InstallMode { basicUi, quiet, passive };

struct WindowsConfig {
  InstallMode installMode = InstallMode::passive;
  std::vector<std::string> installerArgs;
};

struct UpdaterConfig {
  // Settings, also readable from JSON.
  std::vector<std::string> endpoints;
  std::string pubkey;
  WindowsConfig windows;
  bool dangerousInsecureTransportProtocol = false;
  bool dangerousAcceptInvalidCerts = false;
  bool dangerousAcceptInvalidHostnames = false;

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

// The settings of this build: the release server's endpoint, its public key, passive installs.
UpdaterConfig productConfig();

// Reads `endpoints`, `pubkey`, `windows` {`installMode`, `installerArgs`} and the three
// dangerous switches, in camelCase or kebab-case; the facts keep this build's values.
std::expected<UpdaterConfig, std::string> readUpdaterConfig(const nlohmann::ordered_json& json);

// The start-up check: without the insecure switch every endpoint must be https. Answers the
// error text that keeps the updater from starting, if any.
std::optional<std::string> startupError(const UpdaterConfig& config);

}  // namespace nubo::update
