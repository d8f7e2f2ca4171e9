#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "signature/bytes.h"

namespace nubo::update {

// Whether an archive entry's name stays inside the folder it is extracted into: not absolute,
// no drive, no ".." step (with "/" or "\" as separators).
bool staysInside(std::string_view entryName);

// Extracts the whole archive into `folder`. The archive is refused before anything is written
// when one of its entries is a symbolic link or its path would leave the folder. A damaged
// archive fails with the archive reader's message.
std::expected<void, std::string> extractZip(signature::ByteView archive, const std::filesystem::path& folder);

}  // namespace nubo::update
