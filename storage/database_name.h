#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "bridge/failure.h"

namespace nubo::storage {

// The file part of a database name such as "sqlite:nubo.db": everything after the first colon.
// Fails with "invalid connection url: <db>" when the name has no colon or another scheme.
std::expected<std::string, bridge::Failure> databaseFilePart(std::string_view db);

}  // namespace nubo::storage
