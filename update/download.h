#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "check.h"
#include "signature/bytes.h"

namespace nubo::update {

inline constexpr std::string_view kNoPublicKey = "This build has no public key to verify updates with";

// Receives the progress events: Started, Progress with the bytes received since the last one
// (at most one a frame), Finished after every byte was reported.
using OnProgress = std::function<void(nlohmann::ordered_json event)>;

// A Content-Length value: decimal digits, optionally after a "+".
std::optional<std::uint64_t> parseContentLength(std::string_view value);

// Fetches the update's file into memory and verifies its signature with the configured key.
// On failure nothing of the file is kept.
std::expected<signature::Bytes, std::string> downloadUpdate(const UpdaterConfig& config, const Update& update,
                                                            const OnProgress& onProgress);

}  // namespace nubo::update
