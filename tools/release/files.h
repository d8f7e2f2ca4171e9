#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace nubo::release {

std::expected<std::string, std::string> readFile(const std::filesystem::path& path);

// Creates a new file, refusing to replace one; `ownerOnly` makes it readable by its owner only.
std::expected<void, std::string> writeNewFile(const std::filesystem::path& path, const std::string& content, bool ownerOnly);

// Replaces or creates a file (signatures and manifests are made again for every release).
std::expected<void, std::string> writeFile(const std::filesystem::path& path, const std::string& content);

// The password on the first line of a file, without its line end.
std::expected<std::optional<std::string>, std::string> readPassword(const std::optional<std::string>& passwordFile);

}  // namespace nubo::release
