#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "bridge/failure.h"

namespace nubo::storage {

// Creates a new, empty database file in write-ahead-log journal mode. The mode is stored in the
// file, so every later connection uses it.
std::expected<void, bridge::Failure> createWalDatabase(const std::filesystem::path& file);

}  // namespace nubo::storage
