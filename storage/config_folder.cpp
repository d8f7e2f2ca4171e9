#include "storage/config_folder.h"

#include <cstdlib>

#include "identity/identity.h"

namespace nubo::storage {
namespace {

constexpr std::string_view kAppFolderName = identity::kName;

bool isAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

}  // namespace

std::expected<std::filesystem::path, std::string> configFolderFrom(const char* xdgConfigHome, const char* home) {
  // A relative XDG path is invalid by the XDG rules and is ignored rather than resolved
  // against whatever the working directory happens to be.
  if (isAbsolute(xdgConfigHome)) return std::filesystem::path(xdgConfigHome) / kAppFolderName;
  if (isAbsolute(home)) return std::filesystem::path(home) / ".config" / kAppFolderName;
  return std::unexpected(std::string(kNoConfigFolder));
}

std::expected<std::filesystem::path, std::string> userConfigFolder() {
  return configFolderFrom(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

}  // namespace nubo::storage
