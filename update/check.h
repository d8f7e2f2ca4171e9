#pragma once

#include <expected>
#include <optional>
#include <string>

#include "config.h"
#include "http.h"
#include "manifest.h"

namespace nubo::update {

// A newer version found by the check, with what its download needs.
struct Update {
  std::string currentVersion;
  Manifest manifest;
  Download download;
};

// The transport rules of the configuration, for the check and the download alike.
http::TransportPolicy transportPolicy(const UpdaterConfig& config);

// Asks the endpoints in order for the manifest. Answers nothing when there is no update for
// this build, the update when there is one, or the error text.
std::expected<std::optional<Update>, std::string> checkForUpdate(const UpdaterConfig& config);

}  // namespace nubo::update
