#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace nubo::storage {

inline constexpr std::string_view kNoConfigFolder = "No App config path was found!";
inline constexpr std::string_view kCannotCreateConfigFolder = "Couldn't create app config dir";

// Where the per-user configuration folder is (it may not exist yet), or the error text when
// it cannot be determined.
using ConfigFolderLookup = std::function<std::expected<std::filesystem::path, std::string>()>;

// The application's folder under the XDG configuration home: $XDG_CONFIG_HOME when set to an
// absolute path, else $HOME/.config; the environment values are passed in.
std::expected<std::filesystem::path, std::string> configFolderFrom(const char* xdgConfigHome, const char* home);

// The same from the process environment: the folder that holds nubo.db.
std::expected<std::filesystem::path, std::string> userConfigFolder();

}  // namespace nubo::storage
