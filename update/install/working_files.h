#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "signature/bytes.h"

// The update's working folder under the user's temporary folder, and the files in it.
namespace nubo::update {

// Creates <temp>/<product>-<version>-updater-<6 random letters or digits>, exclusively and
// readable by the user only.
std::expected<std::filesystem::path, std::string> createWorkingFolder(const std::filesystem::path& temp,
                                                                      std::string_view product, std::string_view version);

// Writes a file that must not exist yet, readable by the user only; never follows a link.
std::expected<void, std::string> writeNewFile(const std::filesystem::path& path, signature::ByteView bytes);

// Lets the user run the file.
std::expected<void, std::string> makeExecutable(const std::filesystem::path& path);

// The operating system's message for errno, with the path it concerns.
std::string systemError(std::string_view what, const std::filesystem::path& path);

}  // namespace nubo::update
