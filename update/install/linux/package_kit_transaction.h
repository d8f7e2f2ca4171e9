#pragma once

#include <expected>
#include <filesystem>

#include "update/install/installer.h"

namespace nubo::update::linux_install {

// Installs a local package file through the PackageKit daemon on the system bus: one
// transaction, marked interactive so that the desktop's authentication agent may ask the user,
// followed until it finishes or the daemon goes away. Blocks the calling thread meanwhile.
std::expected<void, InstallFailure> installPackageFile(const std::filesystem::path& package);

}  // namespace nubo::update::linux_install
